#include "main/ui/PreviewController.h"

#include "main/logic/MainProgram.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/ListFilesView.h"
#include "main/ui/MainCommands.h"
#include "main/ui/RememberedPlacement.h"
#include "main/ui/TfrmPreview1.h"
#include "main/ui/WallpaperListModel.h"

#include <QAction>

PreviewController::PreviewController(PreviewServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    ConnectGuarded(m_services.View.selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &PreviewController::SelectionChanged);
}

void PreviewController::actPreview1Execute()
{
    if (m_preview) {
        Close();
        ShowCheckMarks();
        return;
    }
    m_preview = new TfrmPreview1(*this, m_services.Workers, m_services.Program.Text(), &m_services.Window);
    if (RememberPlacement(*m_preview, m_services.Program.SettingsFile(), "frmPreview1"))
        m_preview->KeepRestoredPlace();
    // Closed by any way (its own Close and close box too): no check mark.
    // Counted rather than compared: the one going is no preview window any
    // more when this runs, and reading it as one would be undefined.
    connect(m_preview, &QObject::destroyed, this, [this, opening = ++m_openings] {
        // Unless a new one opened while this one was on its way out.
        if (m_openings != opening)
            return;
        m_preview = nullptr;
        ShowCheckMarks();
    });
    m_preview->Open();
    // Where showing it made the preview the active window all the same.
    if (m_services.Window.isVisible())
        m_services.Window.activateWindow();
    FocusList();
    ShowCheckMarks();
}

void PreviewController::Close()
{
    if (!m_preview)
        return;
    m_preview->close();
    // It goes at the next turn of the event loop; it is closed now.
    m_preview = nullptr;
}

void PreviewController::ShowCheckMarks()
{
    for (const Command command : {Command::actPreview1, Command::miPreview1})
        m_services.Commands[command].setChecked(IsOpen());
}

void PreviewController::SelectionChanged()
{
    // The row whose selection changed is the current one: Qt moves it first.
    const ListFilesView& view = m_services.View;
    const QModelIndex current = view.currentIndex();
    if (!m_preview || !current.isValid() || !view.selectionModel()->isSelected(current))
        return;
    if (const ListEntry* entry = m_services.Program.List().Find(m_services.Model.IdAt(current)))
        m_preview->ShowPicture(entry->Info.FullPath);
}

std::size_t PreviewController::SelectedCount() const
{
    return m_services.Program.List().SelectedCount();
}

std::optional<std::string> PreviewController::SingleSelectedPath() const
{
    return m_services.Program.SingleSelectedPath();
}

void PreviewController::DeleteSelected()
{
    m_services.Program.DeleteSelected();
}

void PreviewController::SetAsWallpaper(const std::string& path)
{
    m_services.Program.SetAsWallpaper(path);
}

void PreviewController::FocusList()
{
    m_services.View.setFocus();
}
