#include "main/ui/LanguageMenu.h"

#include "common/Settings.h"
#include "common/TextCase.h"
#include "main/logic/TextLookup.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/LanguageCaptions.h"
#include "main/ui/MessageBoxes.h"
#include "platform/ini/IniFile.h"
#include "platform/system/SystemFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

namespace {

// The language an item stands for; its caption may hold doubled ampersands.
std::string LanguageOf(const QAction& item)
{
    return item.data().toString().toStdString();
}

} // namespace

LanguageMenu::LanguageMenu(QMenu& menu, QWidget& form, TextLookup& text, platform::IniFile& settings, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
    , m_form(form)
    , m_text(text)
    , m_settings(settings)
    , m_group(new QActionGroup(this))
{
    m_group->setExclusive(true);
}

void LanguageMenu::BuildLanguageMenu()
{
    const std::string remembered = FoldCase(Settings::Read(m_settings, Settings::CurrLanguage, Settings::Reader::Main));
    bool applied = false;
    for (const std::string& language : platform::ListSystemFiles(m_text.Folders(), ".lng")) {
        const QString name = QString::fromStdString(language);
        auto* item = m_menu.addAction(QString(name).replace(u'&', QStringLiteral("&&")));
        item->setData(name);
        item->setCheckable(true);
        m_group->addAction(item);
        if (name == QLatin1String("English"))
            item->setObjectName(QStringLiteral("miEnglish1"));
        if (FoldCase(language) == remembered) {
            item->setChecked(true);
            m_checked = item;
            applied = ApplyLanguage(m_text, language, kMainFormKind, m_form);
        }
        ConnectGuarded(item, &QAction::triggered, this, [this, item] { LanguageMenuClick(item); });
    }
    if (applied)
        return;
    m_checked = m_menu.findChild<QAction*>(QStringLiteral("miEnglish1"));
    if (m_checked != nullptr)
        m_checked->setChecked(true);
}

void LanguageMenu::LanguageMenuClick(QAction* item)
{
    const std::string language = LanguageOf(*item);
    if (!ApplyLanguage(m_text, language, kMainFormKind, m_form)) {
        // The click checked it: the check goes back where it was.
        if (m_checked != nullptr)
            m_checked->setChecked(true);
        else
            item->setChecked(false);
        return;
    }
    Settings::Write(m_settings, Settings::CurrLanguage, FoldCase(language));
    item->setChecked(true);
    m_checked = item;
    MessageBoxes::Show(&m_form, QMessageBox::Information, QString(),
        QString::fromStdString(
            m_text.TranslateText("Vistrello has to be restarted in order to change the Language.", kMainForm)),
        QMessageBox::Ok);
    m_restart();
}
