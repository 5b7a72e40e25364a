#pragma once
// The main window: menu bar, count line, the list, the bottom buttons, the
// popup menu and the tray icon. It wires the parts together: the commands
// table, the tray controller, the list model and the Qt-free logic (settings
// store, list operations, cycle engine with its wallpaper changer, date
// rules). Handlers read the widgets, call the logic and refresh the view; the
// branching lives in the logic.

#include "common/WallpaperList.h"
#include "main/logic/CycleEngine.h"
#include "main/logic/DateRules.h"
#include "main/logic/ListOperations.h"
#include "main/logic/MainSettings.h"
#include "main/logic/Preview.h"
#include "main/logic/RequestDispatcher.h"
#include "main/logic/TextLookup.h"
#include "main/logic/WallpaperChanger.h"
#include "main/logic/WindowPlacement.h"
#include "main/ui/TrayController.h"
#include "platform/ini/IniFile.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class LanguageMenu;
class ListFilesView;
class MainCommands;
class QFileDialog;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class TfrmBrowse1;
class TfrmOptions1;
class TfrmPreview1;
class WallpaperListModel;
class WorkerPool;
enum class PreferencesPage;

namespace platform {
class Desktop;
}

class TfrmMain1 : public QMainWindow, public ProgramCommands, private SettingsEffects, private ListWindow, private CycleHost,
                  private PreviewHost {
    Q_OBJECT

public:
    // `systemFolder` ends with '/'; `desktop` takes every wallpaper change and
    // outlives the window. Builds the widgets only: FormCreate brings the
    // settings and the list in.
    TfrmMain1(std::string systemFolder, platform::Desktop& desktop, QWidget* parent = nullptr);
    ~TfrmMain1() override;

    // Window creation from the tray icon on: loads the settings and the list
    // named by "List", settles the close-immediately marker, cycles once when
    // CloseImmediately was set, sets the command states and shows the window
    // when there was no Settings.ini, on "/c" (`configureRequest`) or when the
    // tray icon has no notification area to live in. A list file that cannot
    // be read leaves here as ListFileError (the list stays as far as it was
    // read, and is never saved over that file); the window then runs without
    // the later creation steps.
    void FormCreate(bool configureRequest);

    // After FormCreate left with an error: the window comes into view.
    void ShowAfterStartError();

    // Settings half, list half and count label. Throws ListFileError.
    void LoadSettingsAndList(const std::string& listPath);

    // The handlers of the commands, named as their commands are.
    void pmMenu1Popup();
    void miShow1Click();
    void actSave1Execute();
    void actLoad1Execute();
    void actCycle1Execute();
    void miPrevious1Click();
    void miSetaswallpaper1Click();
    void actEditImage1Execute();
    // F2, Tools menu and popup: opens the preview, or closes the open one.
    void actPreview1Execute();
    // F4 and both Options menus: the preferences on their first tab.
    void actPreferences1Execute();
    // A configure request ("/c", a later start, Driftglow): the preferences
    // on the Screensaver tab. An open dialog is raised, not opened again.
    void ConfigureRequested();
    // The Close commands: the program ends.
    void actClose1Execute();
    // F9 cycles, wherever the focus is (Enter in the list sets the selected entry).
    void FunctionKeyF9Pressed();
    // A mouse button on the tray icon, with the modifiers held at that moment.
    void trayIcon1MouseDown(Qt::KeyboardModifiers modifiers);

    // Options > Set Language (LanguageMenu): built once while the window is
    // created; a choice restarts the program through `restart`, which by
    // default only ends it as the Close command does.
    void BuildLanguageMenu();
    void LanguageMenuClick(QAction* item);
    void SetRestart(std::function<void()> restart);

    // The orderly end outside the close button (a termination signal, the
    // desktop session ending, quit): the list saved as on every close, then
    // WallPaper.bmp deleted. Runs once.
    void ApplicationEnding();

    // ProgramCommands: requests from the command line, through what the
    // commands use; Add and Add Folder without their dialogs.
    bool ChangeInProgress() const override;
    bool CanGoBack() const override;
    InstanceStatus Status() const override;
    void Cycle() override;
    void Previous() override;
    void SetDisableCycling(bool disabled) override;
    void SetAsWallpaper(const std::string& path) override;
    std::size_t AddFiles(std::vector<std::string> paths) override;
    std::size_t AddFolder(const std::string& folder) override;

    // Every row of the list view initialised again and the columns set, so a
    // changed ShowImages shows at once (the preferences' OK calls it).
    void ReinitializeListView();

    const WallpaperList& List() const { return m_list; }
    const CycleEngine& Engine() const { return m_engine; }
    const MainSettings& CurrentSettings() const { return m_settings.Values(); }

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateLayout();
    void CreateTimers();
    void CreateDialogs();
    void ConnectCommands();

    void FormShow();
    void FormHide();
    void ShowWindow();
    void actAdd1Execute();
    void actAddFolder1Execute();
    void actDelete1Execute();
    void miClear1Click();
    void actClearNonExisting1Execute();
    void Deletecurrentwallpaper1Click();
    void actDisableCycling1Execute();
    void actShowTray1Execute();
    void Action1Execute();
    void actContents1Execute();
    void actAbout1Execute();
    void miStartwithWindows1Click();
    void actCreateScreensaver1Execute();
    // Driftglow.scr as shipped in the System folder.
    std::string ShippedScreensaver() const;
    void tmrCycle1Timer();
    void tmrStart1Timer();
    void tmrDefiniteDate1Timer();
    void vdtListFiles1Click();
    void vdtListFiles1Change();
    void vdtListFiles1DblClick();
    void ApplySelectionStates(bool selectionRuleMet);
    bool AnySelected() const;
    // The design's widths, or those the user gave the columns in this ShowImages mode.
    void SetListColumnWidths();
    void StoreListColumnWidths(WindowPlacement& placement) const;
    // Settings.ini's key for the window's rectangle and column widths.
    static constexpr const char* kPlacementKey = "frmMain1";
    // "List" read with System folder + "Files.vrl" as default.
    std::string ListKeyOrDefault() const;
    void AddedFiles(const std::vector<std::string>& added);
    // The list saved to where "List" names, as every close request does.
    // A list changed after a load that did not read its file in full goes
    // where the user picks in the save dialog, or, when nobody can be asked
    // (`Unattended`), beside that file.
    enum class CloseKind { Attended, Unattended };
    void SaveListForClose(CloseKind kind);
    void DeleteWallPaperBmp();
    PopupFacts PopupFactsNow() const;
    void OpenPreferences(PreferencesPage page);

    // SettingsEffects
    void DisableCyclingApplied(bool disabled) override;
    void ShowTrayApplied(bool shown) override;
    void IntervalApplied(int seconds) override;
    void StartDelayRequested() override;
    // ListWindow
    void BeginListUpdate() override;
    void EndListUpdate() override;
    void ApplyListCommandStates(const ListCommandStates& states) override;
    void FocusList() override;
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    // CycleHost
    void LetPendingMessagesRun() override;
    void SetTitle(const std::string& title) override;
    void CommandStatesApplied(bool cycleEnabled, bool previousEnabled) override;
    void SetCycleTimerRunning(bool running) override;
    void StopStartDelay() override;
    void ShowCountdown(int seconds) override;
    // PreviewHost
    std::size_t SelectedCount() const override;
    std::optional<std::string> SingleSelectedPath() const override;
    void DeleteSelected() override;
    // SetAsWallpaper and FocusList serve it as they are.
    void PictureRequestEnded() override;

    std::string m_systemFolder;
    platform::IniFile m_settingsFile;
    TextLookup m_text;
    // FileVersion of the executable's version block, read once at creation.
    std::string m_versionText;
    WallpaperList m_list;
    MainSettingsStore m_settings;
    ListOperations m_listOperations;
    DesktopWallpaperChanger m_changer;
    CycleEngine m_engine;
    DateRuleTimer m_dateRules;

    MainCommands* m_commands;
    LanguageMenu* m_languages;
    TrayController* m_tray;
    WallpaperListModel* m_listModel;
    // Decodes pictures off the UI thread: thumbnails, the preview.
    WorkerPool* m_pictureWorkers;

    QLabel* lblFiles1;
    ListFilesView* vdtListFiles1;
    QPushButton* btnAdd1;
    QPushButton* btnCycle1;
    // Shown while ShowTray is on and the desktop has no notification area.
    QLabel* lblNoTray1;
    QFileDialog* dlgSave1;
    QFileDialog* dlgOpen1;
    QTimer* tmrCycle1;
    QTimer* tmrStart1;
    QTimer* tmrDefiniteDate1;
    QShortcut* m_functionKeyF9;
    QPointer<TfrmOptions1> m_options;
    // The folder browser while it is open: one at a time.
    QPointer<TfrmBrowse1> m_browser;
    // The preview window while it is open.
    QPointer<TfrmPreview1> m_preview;

    bool m_reallyClose = false;
    bool m_ended = false;
    bool m_creationDone = false;
    bool m_showForMissingTray = false;
};
