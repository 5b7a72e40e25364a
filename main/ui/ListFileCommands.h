#pragma once
// The list's file commands with their dialogs: Save FileList, Load FileList,
// Clear All, Delete current wallpaper, Add, Add Folder (the folder browser,
// one at a time), the save
// every close request makes and the timer of the save soon after each
// change. The list work itself is the program core's; this class asks the
// user what it must and shows what went wrong.

#include "main/logic/ListAutosave.h"

#include <QObject>
#include <QPointer>

class MainProgram;
class QFileDialog;
class QTimer;
class QWidget;
class TfrmBrowse1;

// What the commands work on; every reference outlives them.
struct ListFileServices {
    MainProgram& Program;
    // The main window: the dialogs are its children and open over it.
    QWidget& Window;
};

class ListFileCommands : public QObject, public ListAutosaveHost {
    Q_OBJECT

public:
    ListFileCommands(ListFileServices services, QObject* parent);

    void actSave1Execute();
    void actLoad1Execute();
    void miClear1Click();
    void Deletecurrentwallpaper1Click();
    void actAdd1Execute();
    // Opens the folder browser, or brings the open one to the front.
    void actAddFolder1Execute();

    // The save of a close request, to where "List" names. A list changed
    // after a load that did not read its file in full goes where the user
    // picks in the save dialog, or, when nobody can be asked (`Unattended`),
    // aside (ListOperations::SaveListAside), as do changes the save failed
    // to write then. A failure is shown; the close goes on.
    enum class CloseKind { Attended, Unattended };
    void SaveListForClose(CloseKind kind);
    // At start: tells of a list an earlier end saved aside, once.
    void TellOfUnsavedList();
    // The window was hidden while the list is stored nowhere (a failed save
    // emptied "List"): the user is offered a save.
    void OfferSaveOnHide();

    // ListAutosaveHost
    void ScheduleAutosave(std::chrono::milliseconds delay) override;
    void AutosaveFailed(const std::string& message) override;

private:
    ListFileServices m_services;
    QFileDialog* dlgSave1;
    QFileDialog* dlgOpen1;
    QTimer* tmrAutosave1;
    QPointer<TfrmBrowse1> m_browser;
};
