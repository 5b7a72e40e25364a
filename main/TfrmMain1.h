#pragma once
// The main window: menu bar, count line, the list, the bottom buttons, the
// popup menu and the tray icon. Handlers read the widgets, call the Qt-free
// logic and refresh the view; the branching lives in the logic.

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QTreeView;
class QStandardItemModel;

class TfrmMain1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain1(QWidget* parent = nullptr);
    ~TfrmMain1() override;

    // Commands, named as the design names them (also their objectName()).
    QAction* actSave1;
    QAction* actLoad1;
    QAction* actClose1;
    QAction* actAdd1;
    QAction* actAddFolder1;
    QAction* actDelete1;
    QAction* actClearNonExisting1;
    QAction* actPreview1;
    QAction* actSetAsWallPaper1;
    QAction* actEditImage1;
    QAction* actCreateScreensaver1;
    QAction* actDisableCycling1;
    QAction* actShowTray1;
    QAction* actPreferences1;
    QAction* Action1;
    QAction* actContents1;
    QAction* actAbout1;
    QAction* actCycle1;

    // Popup menu and its own items.
    QMenu* pmMenu1;
    QAction* miShow1;
    QAction* miClear1;
    QAction* miSetaswallpaper1;
    QAction* Deletecurrentwallpaper1;
    QAction* miPreview1;
    QMenu* Options1;
    QAction* miStartwithWindows1;
    QMenu* miSetLanguage1;
    QAction* Cycle1;
    QAction* miPrevious1;
    QAction* Close1;

    QLabel* lblFiles1;
    QTreeView* vdtListFiles1;
    QPushButton* btnAdd1;
    QPushButton* btnCycle1;
    QSystemTrayIcon* trayIcon1;

    QTimer* tmrCycle1;
    QTimer* tmrStart1;
    QTimer* tmrMain1;
    QTimer* tmrDefiniteDate1;

    void pmMenu1Popup();
    void miShow1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateLayout();
    void CreateTrayIcon();
    void CreateTimers();

    void FormShow();
    void FormHide();
    void trayIcon1Activated(int reason);

    bool m_reallyClose = false;
    QStandardItemModel* m_listModel;
};
