#pragma once
// The folder browser of Add Folder: a folder tree, the selected folder's path
// and the Add and Close buttons. Add hands the pictures below the selected
// folder to `addFiles`, as many times as the user likes while it is open.
// The search runs on a worker thread with its progress shown and a Stop
// button; the window keeps answering meanwhile, and the pictures are handed
// over in one batch on the UI thread.

#include "main/logic/PictureSearch.h"

#include <QDialog>
#include <QFileIconProvider>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemModel;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QTreeView;
class TextLookup;

class TfrmBrowse1 : public QDialog {
    Q_OBJECT

public:
    using AddFilesFunction = std::function<void(std::vector<std::string> paths)>;

    // `text` outlives the window. The window centres itself on `parent`.
    TfrmBrowse1(AddFilesFunction addFiles, const TextLookup& text, QWidget* parent = nullptr);
    ~TfrmBrowse1() override;

    // The folder Add searches: the tree's selected folder, empty when none.
    std::string SelectedFolder() const;
    // Selects `folder` in the tree and shows it.
    void SelectFolder(const std::string& folder);
    bool Searching() const { return m_search != nullptr; }

    void btnAdd1Click();
    void btnClose1Click();
    void btnStop1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void shlTree1Change();
    void ShowSelectedPath();
    void SearchFinished(unsigned generation);
    void EndSearch();
    void ShowProgress();

    AddFilesFunction m_addFiles;
    const TextLookup& m_text;
    // The desktop's folder icons; it outlives the model that uses it.
    QFileIconProvider m_icons;
    QFileSystemModel* m_folders;
    QTreeView* shlTree1;
    QFrame* pnlProgress1;
    QLabel* lblProgress1;
    QPushButton* btnStop1;
    QFrame* pnlBottom1;
    QLabel* Label1;
    QLabel* lblPath1;
    QPushButton* btnAdd1;
    QPushButton* btnClose1;
    QTimer* tmrProgress1;
    bool m_shown = false;
    bool m_keepSelectionInView = false;
    // Tells a finished search from one stopped and replaced since.
    unsigned m_generation = 0;
    std::unique_ptr<PictureSearch> m_search;
};
