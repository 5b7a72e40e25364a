#pragma once
// The preview window: a small resizable tool window beside the main window
// showing one list entry's picture stretched to the window, with Delete and
// Close below it and Set as wallpaper on the picture's popup menu. Pictures
// are decoded on the worker pool at the size shown; the newest request wins
// and a picture that cannot be shown leaves the previous one in place.
// The window deletes itself when closed.

#include "main/logic/Preview.h"

#include <QWidget>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

class PreviewImage;
class QAction;
class QImage;
class QPushButton;
class TextLookup;
class WorkerPool;

class TfrmPreview1 : public QWidget {
    Q_OBJECT

public:
    // The pool's key of the preview's job: entry ids never reach it.
    static constexpr std::uint64_t kPoolKey = std::numeric_limits<std::uint64_t>::max();

    // `host`, `pool` and `text` outlive the window. `parent` is the main
    // window: the preview goes beside it each time it is shown.
    TfrmPreview1(PreviewHost& host, WorkerPool& pool, const TextLookup& text, QWidget* parent);
    ~TfrmPreview1() override;

    // The Preview command's opening: translated captions, shown beside the
    // main window, the selected entry's picture asked for when exactly one
    // entry is selected.
    void Open();
    // The window was put where the user left it last time: it opens there
    // rather than beside the main window.
    void KeepRestoredPlace() { m_besideMainWindow = false; }
    // Shows the picture at `path` once decoded; nothing when no file is there.
    void ShowPicture(const std::string& path);

    // The file of the picture on the screen; empty while black.
    const std::string& ShownPicture() const { return m_rules.ShownPicture(); }

signals:
    // A decode ended: its picture is shown, or (false) it failed and the
    // previous picture stays.
    void PictureArrived(bool shown);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Request {
        std::string Path;
        platform::PictureSize Shown;
        // The decoded copy of Path the window holds, if any: a resize that
        // needs no larger scale only stretches it again.
        PreviewPicture Reuse;
    };

    void CreateLayout();
    void TranslateCaptions();
    void btnDelete1Click();
    void btnClose1Click();
    void Setaswallpaper1Click();
    void PictureAreaResized();
    platform::PictureSize ShownSize() const;
    void Ask(const std::string& path, PreviewPicture reuse);
    void StartJob();
    void Arrived(std::uint64_t number, const std::string& path, bool ok, PreviewPicture picture, const QImage& scaled);
    void PlaceBesideMainWindow();

    const TextLookup& m_text;
    WorkerPool& m_pool;
    PreviewRules m_rules;
    bool m_besideMainWindow = true;
    std::shared_ptr<LatestRequest<Request>> m_requests;
    // The path asked for last; what a resize asks for again.
    std::string m_wanted;
    PreviewPicture m_picture;

    PreviewImage* imgPreview1;
    QWidget* pnlProps1;
    QPushButton* btnDelete1;
    QPushButton* btnClose1;
    QAction* Setaswallpaper1;
};
