#pragma once
// The main window: menu bar, count line, the list, the bottom buttons, the
// popup menu and the tray icon. It is the program core's view (settings
// effects, the list's window, the cycle's title, commands and timers) and
// wires the commands to their handlers; what a command does lives in the
// core (main/logic/MainProgram) or in a controller of its own (list files,
// the preview, the secondary windows), each handler here forwarding to it.

#include "main/logic/MainProgram.h"
#include "main/ui/ListFileCommands.h"
#include "main/ui/PreviewController.h"
#include "main/ui/SecondaryWindows.h"
#include "main/ui/TfrmOptions1.h"

#include <QMainWindow>

#include <functional>
#include <string>

class LanguageMenu;
class ListFilesView;
class MainCommands;
class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class TrayController;
class WallpaperListModel;
class WorkerPool;
struct PopupFacts;

class TfrmMain1 : public QMainWindow, private SettingsEffects, private ListWindow, private CycleHost {
    Q_OBJECT

public:
    // `program` outlives the window, which attaches to it as its view;
    // `pictureWorkers` (outliving it too) decodes the list's thumbnails and
    // the preview. Builds the widgets only: FormCreate brings the settings
    // and the list in.
    TfrmMain1(MainProgram& program, WorkerPool& pictureWorkers, QWidget* parent = nullptr);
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

    // A configure request ("/c", a later start, Driftglow): the preferences
    // on the Screensaver tab. An open dialog is raised, not opened again.
    void ConfigureRequested() { m_windows->OpenPreferences(PreferencesPage::Screensaver); }
    // F4, both Options menus and `vistrello --preferences`: the preferences on their first tab.
    void actPreferences1Execute() { m_windows->OpenPreferences(PreferencesPage::BasicOptions); }
    // The Close commands: the program ends.
    void actClose1Execute();

    // Options > Set Language: a choice restarts the program through
    // `restart`, which by default only ends it as the Close command does.
    void SetRestart(std::function<void()> restart);

    // The orderly end outside the close button (a termination signal, the
    // desktop session ending, quit, the end of a close-immediately run): the
    // list saved as on every close, without a dialog, then WallPaper.bmp
    // deleted. Runs once.
    void ApplicationEnding();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateLayout();
    void CreateTimers();
    void ConnectCommands();

    void FormShow();
    void FormHide();
    void ShowWindow();
    void miShow1Click();

    // The handlers of the commands, named as their commands are.
    void actSave1Execute() { m_listFiles->actSave1Execute(); }
    void actLoad1Execute() { m_listFiles->actLoad1Execute(); }
    void actAdd1Execute() { m_listFiles->actAdd1Execute(); }
    void actAddFolder1Execute() { m_listFiles->actAddFolder1Execute(); }
    void actDelete1Execute() { m_program.DeleteSelected(); }
    void miClear1Click() { m_listFiles->miClear1Click(); }
    void actClearNonExisting1Execute() { m_program.ClearNonExisting(); }
    void Deletecurrentwallpaper1Click() { m_listFiles->Deletecurrentwallpaper1Click(); }
    void actCycle1Execute() { m_program.Cycle(); }
    void miPrevious1Click() { m_program.Previous(); }
    void miSetaswallpaper1Click() { m_program.SetSelectedAsWallpaper(); }
    void actEditImage1Execute();
    // F2, Tools menu and popup: opens the preview, or closes the open one.
    void actPreview1Execute() { m_preview->actPreview1Execute(); }
    void actDisableCycling1Execute();
    void actShowTray1Execute();
    void Action1Execute() { m_windows->VisitWebsite(); }
    void actContents1Execute() { m_windows->ShowUserGuide(); }
    void actAbout1Execute() { m_windows->ShowAbout(); }
    void miStartwithWindows1Click() { m_windows->ToggleStartAtLogin(); }
    void actCreateScreensaver1Execute() { m_windows->CreateScreensaver(); }
    // F9 cycles, wherever the focus is (Enter in the list sets the selected entry).
    void FunctionKeyF9Pressed();
    void tmrCycle1Timer() { m_program.CountdownTick(); }
    void tmrStart1Timer() { m_program.Engine().StartDelayElapsed(); }
    void tmrDefiniteDate1Timer() { m_program.DateRulesTick(); }
    void vdtListFiles1Click();
    void vdtListFiles1Change();
    void vdtListFiles1DblClick() { m_program.ApplySelectedEntry(); }

    void ApplySelectionStates(bool selectionRuleMet);
    bool AnySelected() const;
    PopupFacts PopupFactsNow() const;
    // Every row of the list view initialised again and the columns set, so a
    // changed ShowImages shows at once (the preferences' OK).
    void ReinitializeListView();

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
    void SetTitle(const std::string& title) override;
    void CommandStatesApplied(bool cycleEnabled, bool previousEnabled) override;
    void SetCycleTimerRunning(bool running) override;
    void StopStartDelay() override;
    void ShowCountdown(int seconds, const std::string& pausedNote) override;

    MainProgram& m_program;
    MainCommands* m_commands;
    LanguageMenu* m_languages;
    WorkerPool& m_pictureWorkers;
    TrayController* m_tray;
    WallpaperListModel* m_listModel;
    ListFilesView* vdtListFiles1;
    ListFileCommands* m_listFiles;
    PreviewController* m_preview;
    SecondaryWindows* m_windows;

    QLabel* lblFiles1;
    QPushButton* btnAdd1;
    QPushButton* btnCycle1;
    // Shown while ShowTray is on and the desktop has no notification area.
    QLabel* lblNoTray1;
    QTimer* tmrCycle1;
    QTimer* tmrStart1;
    QTimer* tmrDefiniteDate1;
    QShortcut* m_functionKeyF9;

    bool m_reallyClose = false;
    bool m_ended = false;
    bool m_creationDone = false;
    bool m_showForMissingTray = false;
};
