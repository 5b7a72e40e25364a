#pragma once
// The preview window's life beside the main window: the Preview command opens
// it or closes the open one, its check marks follow whether one is open, it
// follows the list's selection, and it closes with the main window. It is
// the preview's host: the preview's buttons act on the list through the
// program core.

#include "main/logic/Preview.h"

#include <QObject>
#include <QPointer>

class ListFilesView;
class MainCommands;
class MainProgram;
class QWidget;
class TfrmPreview1;
class WallpaperListModel;
class WorkerPool;

// What the controller works with; every reference outlives it.
struct PreviewServices {
    MainProgram& Program;
    MainCommands& Commands;
    WorkerPool& Workers;
    ListFilesView& View;
    WallpaperListModel& Model;
    // The main window: the preview goes beside it.
    QWidget& Window;
};

class PreviewController : public QObject, private PreviewHost {
    Q_OBJECT

public:
    PreviewController(PreviewServices services, QObject* parent);

    // Opens the preview, or closes the open one.
    void actPreview1Execute();
    // The main window closes: so does the preview.
    void Close();
    bool IsOpen() const { return !m_preview.isNull(); }

private:
    void SelectionChanged();
    void ShowCheckMarks();

    // PreviewHost
    std::size_t SelectedCount() const override;
    std::optional<std::string> SingleSelectedPath() const override;
    void DeleteSelected() override;
    void SetAsWallpaper(const std::string& path) override;
    void FocusList() override;

    PreviewServices m_services;
    QPointer<TfrmPreview1> m_preview;
    // Previews opened so far.
    unsigned m_openings = 0;
};
