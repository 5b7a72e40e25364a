#include "main/ui/ListFileCommands.h"

#include "common/ListFile.h"
#include "common/Settings.h"
#include "main/logic/MainProgram.h"
#include "main/ui/AddImageDialog.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/MessageBoxes.h"
#include "main/ui/PathText.h"
#include "main/ui/TfrmBrowse1.h"
#include "platform/fs/PathParts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {

std::string FolderPart(const std::string& path)
{
    return std::string(platform::FolderPart(path));
}

// The user's pictures folder (user-dirs.dirs, as xdg-user-dir reads it), else home.
QString PicturesOrHome()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

ListFileCommands::ListFileCommands(ListFileServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    const QString filter = QStringLiteral("Vistrello Files (*.vrl)");
    dlgSave1 = new QFileDialog(&m_services.Window, QStringLiteral("Save Vistrello List"), PicturesOrHome(), filter);
    dlgSave1->setObjectName(QStringLiteral("dlgSave1"));
    dlgSave1->setAcceptMode(QFileDialog::AcceptSave);
    // As the platform's default: an existing file is replaced without a question.
    dlgSave1->setOption(QFileDialog::DontConfirmOverwrite);
    dlgSave1->setDefaultSuffix(QStringLiteral("vrl"));
    dlgSave1->selectFile(QString::fromUtf8(Settings::kDefaultListName.data(), Settings::kDefaultListName.size()));

    dlgOpen1 = new QFileDialog(&m_services.Window, QStringLiteral("Load a Vistrello List"), QString(), filter);
    dlgOpen1->setObjectName(QStringLiteral("dlgOpen1"));
    dlgOpen1->setAcceptMode(QFileDialog::AcceptOpen);
    // A mistyped name is refused in the dialog rather than loaded as an empty list.
    dlgOpen1->setFileMode(QFileDialog::ExistingFile);
    dlgOpen1->setDefaultSuffix(QStringLiteral("vrl"));

    tmrAutosave1 = new QTimer(this);
    tmrAutosave1->setObjectName(QStringLiteral("tmrAutosave1"));
    tmrAutosave1->setSingleShot(true);
    ConnectGuarded(tmrAutosave1, &QTimer::timeout, this, [this] { m_services.Program.Autosave().DelayElapsed(); });
}

void ListFileCommands::actSave1Execute()
{
    MainProgram& program = m_services.Program;
    // The list in use is proposed; after a failed save ("List" emptied) the name chosen last.
    if (const std::string list = program.ListKeyOrDefault(); !list.empty())
        dlgSave1->selectFile(FromPath(list));
    if (dlgSave1->exec() != QDialog::Accepted || dlgSave1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgSave1->selectedFiles().front();
    // The dialog keeps the name chosen last for the rest of the run.
    dlgSave1->selectFile(chosen);
    if (program.Lists().SaveReplacesUnreadList(ToPath(chosen))) {
        const QString question = QString::fromStdString(program.Text().TranslateText(
            "%1 already exists, and the list shown was not read from it in full. Replace it?", kMainForm));
        if (!MessageBoxes::AskYesNo(&m_services.Window, question.arg(chosen), QMessageBox::No))
            return;
    }
    program.Lists().SaveList(ToPath(chosen), program.CurrentSettings());
}

void ListFileCommands::actLoad1Execute()
{
    MainProgram& program = m_services.Program;
    dlgOpen1->setDirectory(FromPath(FolderPart(program.ListKeyOrDefault())));
    if (dlgOpen1->exec() != QDialog::Accepted || dlgOpen1->selectedFiles().isEmpty())
        return;
    const QString chosen = dlgOpen1->selectedFiles().front();
    dlgOpen1->selectFile(chosen);
    if (program.Lists().LoadDropsUnsavedChanges()) {
        const QString question = QString::fromStdString(program.Text().TranslateText(
            "The list has changes that are not saved. Replace it with %1?", kMainForm));
        if (!MessageBoxes::AskYesNo(&m_services.Window, question.arg(chosen), QMessageBox::No))
            return;
    }
    try {
        program.LoadSettingsAndList(ToPath(chosen));
    } catch (const ListFileError& error) {
        ShowErrorBox(QString::fromStdString(program.Text().TranslateText(error.what(), kMainForm)));
    }
}

void ListFileCommands::miClear1Click()
{
    MainProgram& program = m_services.Program;
    if (const std::string question = program.Lists().ClearAllQuestion(); !question.empty()
        && !MessageBoxes::AskYesNo(&m_services.Window, QString::fromStdString(question), QMessageBox::No))
        return;
    program.ClearAll();
}

void ListFileCommands::Deletecurrentwallpaper1Click()
{
    MainProgram& program = m_services.Program;
    const std::string question = program.DeleteCurrentWallpaperQuestion();
    if (question.empty() || !MessageBoxes::AskYesNo(&m_services.Window, QString::fromStdString(question), QMessageBox::No))
        return;
    program.DeleteCurrentWallpaper();
}

void ListFileCommands::actAdd1Execute()
{
    MainProgram& program = m_services.Program;
    AddImageDialog dialog(program.Text(), &m_services.Window);
    const std::string browsePath = Settings::Read(program.SettingsFile(), Settings::BrowsePath, Settings::Reader::Main);
    const QString browseFolder = FromPath(browsePath);
    dialog.setDirectory(!browsePath.empty() && QFileInfo(browseFolder).isDir() ? browseFolder : PicturesOrHome());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::string> paths;
    for (const QString& file : dialog.ChosenFiles())
        paths.push_back(ToPath(file));
    if (paths.empty())
        return;
    const std::string folder = FolderPart(paths.front());
    program.AddFiles(std::move(paths));
    Settings::Write(program.SettingsFile(), Settings::BrowsePath, folder);
}

void ListFileCommands::actAddFolder1Execute()
{
    if (m_browser) {
        m_browser->raise();
        m_browser->activateWindow();
        return;
    }
    MainProgram& program = m_services.Program;
    m_browser = new TfrmBrowse1(
        [&program](std::vector<std::string> paths) { program.AddFiles(std::move(paths)); }, program.Text(),
        &m_services.Window);
    m_browser->show();
}

void ListFileCommands::SaveListForClose(CloseKind kind)
{
    // Shown, and the close goes on: a failing save must not keep the program from ending.
    RunGuarded([this, kind] {
        MainProgram& program = m_services.Program;
        ListOperations& lists = program.Lists();
        ListOperations::CloseSave saved;
        try {
            saved = lists.SaveListOnClose(program.CurrentSettings());
        } catch (const ListSaveError&) {
            // An end nobody can be asked about keeps the edits aside; the
            // failure is still told.
            if (kind == CloseKind::Unattended && lists.ChangedSinceLoad())
                lists.SaveListAside(program.CurrentSettings());
            throw;
        }
        if (saved != ListOperations::CloseSave::AskWhere)
            return;
        if (kind == CloseKind::Attended)
            actSave1Execute();
        else
            lists.SaveListAside(program.CurrentSettings());
    });
}

void ListFileCommands::TellOfUnsavedList()
{
    MainProgram& program = m_services.Program;
    const auto aside = program.Lists().TakeUnsavedListNotice();
    if (!aside)
        return;
    const QString text = QString::fromStdString(program.Text().TranslateText(
        "When Vistrello last ended, the list could not be saved to its file; the changes were kept in %1.",
        kMainForm));
    MessageBoxes::Show(&m_services.Window, QMessageBox::Information, QString(), text.arg(FromPath(*aside)),
        QMessageBox::Ok);
}

void ListFileCommands::OfferSaveOnHide()
{
    MainProgram& program = m_services.Program;
    // Only a failed save empties "List": the list is stored nowhere.
    if (!program.ListKeyOrDefault().empty())
        return;
    const QString question
        = QString::fromStdString(program.Text().TranslateText("Do you want to save your list of wallpapers?", kMainForm));
    if (MessageBoxes::AskYesNo(&m_services.Window, question, QMessageBox::NoButton))
        actSave1Execute();
}

void ListFileCommands::ScheduleAutosave(std::chrono::milliseconds delay)
{
    // Counted from the first change, so a stream of changes is saved too.
    if (!tmrAutosave1->isActive())
        tmrAutosave1->start(delay);
}

void ListFileCommands::AutosaveFailed(const std::string& message)
{
    // Not inside the worker's delivery of its results: the box waits for the user.
    QTimer::singleShot(0, this, [text = QString::fromLocal8Bit(message)] { ShowErrorBox(text); });
}
