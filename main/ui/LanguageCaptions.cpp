/*
 * Puts a form's captions into another language, as often as asked. The first pass keeps each
 * English text in a dynamic property on its object, and later passes look up that text, not the
 * translation now on show. ApplyLanguage tries a new language on a copy of the TextLookup and
 * commits it only when its file exists; ApplyCurrentLanguage uses the language already set. Both
 * go through TranslateCaptions, which picks the routine for the kind of form.
 */
#include "main/ui/LanguageCaptions.h"

#include "main/logic/TextLookup.h"
#include "main/ui/ListFilesView.h"
#include "platform/system/Paths.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>

#include <algorithm>

namespace {

// Where a caption's English text is kept on its object.
constexpr const char* kEnglishCaption = "englishCaption";
// A combo box has several texts, kept together as one list.
constexpr const char* kEnglishItems = "englishItems";
// A file dialog keeps its title under kEnglishCaption, so its filter needs a key of its own.
constexpr const char* kEnglishFilter = "englishFilter";
// The minimum width before the first translation, stored as text because FirstSeen deals in
// strings.
constexpr const char* kDesignedWidth = "designedWidth";

// What `property` held on the first pass, `shown` being that first value.
QString FirstSeen(QObject& object, const char* property, const QString& shown)
{
    // A property not yet set reads as an invalid QVariant. A stored empty string is valid, so a
    // caption that began empty still counts as seen.
    const QVariant kept = object.property(property);
    if (kept.isValid())
        return kept.toString();
    object.setProperty(property, shown);
    return shown;
}

// A button reading "Add" is remembered as "Add" on the first pass; on the next, that word is
// looked up again whatever the button shows by then.
template <class Widget>
void TranslateText(Widget& widget, std::string_view window, const CaptionLookup& lookup)
{
    widget.setText(lookup(FirstSeen(widget, kEnglishCaption, widget.text()), window));
}

// The check boxes, labels and push buttons placed directly on a page, of exactly that kind.
template <class Widget>
std::vector<Widget*> DirectlyOn(const QWidget& page)
{
    std::vector<Widget*> found;
    for (Widget* widget : page.findChildren<Widget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // findChildren also returns derived classes; comparing the meta-objects leaves those out.
        if (widget->metaObject() == &Widget::staticMetaObject)
            found.push_back(widget);
    }
    return found;
}

// Searches the whole tree below the form and gives null when no object has both the name and the
// type.
template <class T>
T* Child(const QWidget& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

// What the menu bar needs to show every menu without its overflow button.
int MenuBarWidth(const QMenuBar& bar)
{
    // With a margin of 2, a panel width of 1, a spacing of 4 and two items 40 and 50 wide, the
    // result is 2 * (2 + 1) + 44 + 54 = 104. The spacing is counted after the last item too.
    const QStyle& style = *bar.style();
    const int spacing = style.pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &bar);
    int width = 2
        * (style.pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &bar)
            + style.pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &bar));
    for (const QAction* menu : bar.actions()) {
        QStyleOptionMenuItem option;
        option.initFrom(&bar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = menu->text();
        const QSize text = style.itemTextRect(bar.fontMetrics(), QRect(), Qt::TextShowMnemonic, false, menu->text()).size();
        width += style.sizeFromContents(QStyle::CT_MenuBarItem, &option, text, &bar).width() + spacing;
    }
    return width;
}

// Widgets are found by object name, and one the form lacks is skipped. The names must therefore
// match those given where the form is built.
void TranslateMainForm(QWidget& form, const CaptionLookup& lookup)
{
    constexpr std::string_view window = kMainForm;
    if (auto* commands = form.findChild<MainCommands*>(QStringLiteral("MainCommands"))) {
        commands->Retranslate(lookup);
        commands->SetWindowShown(form.isVisible());
    }
    if (auto* view = Child<QAbstractItemView>(form, "vdtListFiles1")) {
        QAbstractItemModel& model = *view->model();
        QStringList english = model.property(kEnglishCaption).toStringList();
        // An empty list marks the first pass, when the headers still show their English texts.
        if (english.isEmpty()) {
            for (int column = 0; column < model.columnCount(); ++column)
                english.push_back(model.headerData(column, Qt::Horizontal).toString());
            model.setProperty(kEnglishCaption, english);
        }
        for (int column = 0; column < english.size(); ++column)
            model.setHeaderData(column, Qt::Horizontal, lookup(english[column], window));
    }
    for (const char* name : {"btnAdd1", "btnCycle1"}) {
        auto* button = Child<QPushButton>(form, name);
        if (button == nullptr)
            continue;
        TranslateText(*button, window, lookup);
        // Fixed at their designed width, which a longer caption outgrows.
        const int designed = FirstSeen(*button, kDesignedWidth, QString::number(button->minimumWidth())).toInt();
        // The caption must be set by now, since sizeHint measures it. With a designed width of 75,
        // a hint of 92 gives 92, and a later hint of 60 goes back to 75: the designed width was
        // remembered before setFixedWidth changed the minimum.
        button->setFixedWidth(std::max(designed, button->sizeHint().width()));
    }
    // They frame the count: "There are " 12 " files listed:".
    if (auto* before = Child<QLabel>(form, "lblThereAre1")) {
        TranslateText(*before, window, lookup);
        // A translation may come without the space that keeps it off the number. The addition does
        // not reach the remembered English text, which FirstSeen has already stored.
        if (!before->text().endsWith(u' '))
            before->setText(before->text() + u' ');
    }
    if (auto* after = Child<QLabel>(form, "lblFilesListed1")) {
        TranslateText(*after, window, lookup);
        if (!after->text().startsWith(u' '))
            after->setText(u' ' + after->text());
    }
    // Longer menu titles widen the window rather than hide a menu.
    if (auto* window = qobject_cast<QMainWindow*>(&form)) {
        const int designed = FirstSeen(form, kDesignedWidth, QString::number(form.minimumWidth())).toInt();
        // Measured after the commands were retranslated at the top. With a designed width of 400
        // and 460 needed, a window 420 wide grows to 460 and one 600 wide stays. Going back to
        // shorter titles lowers the minimum again but does not narrow the window.
        const int needed = std::max(designed, MenuBarWidth(*window->menuBar()));
        form.setMinimumWidth(needed);
        if (form.width() < needed)
            form.resize(needed, form.height());
    }
    if (auto* noTray = Child<QLabel>(form, "lblNoTray1"))
        TranslateText(*noTray, window, lookup);
    // These English texts are literals here, so nothing has to be remembered on the widget.
    if (auto* list = Child<ListFilesView>(form, "vdtListFiles1"))
        list->SetEmptyHints(
            lookup(QStringLiteral("Add pictures with Add, or every picture below a folder with Edit > Add Folder."), window),
            lookup(QStringLiteral("Vistrello lives in the notification area: closing this window keeps it running there."),
                window));
    for (const char* name : {"dlgSave1", "dlgOpen1"}) {
        auto* dialog = Child<QFileDialog>(form, name);
        if (dialog == nullptr)
            continue;
        dialog->setWindowTitle(lookup(FirstSeen(*dialog, kEnglishCaption, dialog->windowTitle()), window));
        const QStringList filters = dialog->nameFilters();
        // setNameFilter replaces the dialog's whole list of filters with the translation of the
        // first one remembered.
        if (!filters.isEmpty())
            dialog->setNameFilter(lookup(FirstSeen(*dialog, kEnglishFilter, filters.front()), window));
    }
}

// Check boxes, labels and buttons are found by type on each tab page, so a new one placed directly
// on a page is translated without being named here. Those that need other treatment are named.
void TranslatePreferencesForm(QWidget& form, const CaptionLookup& lookup)
{
    constexpr std::string_view window = kPrefForm;
    form.setWindowTitle(lookup(FirstSeen(form, kEnglishCaption, form.windowTitle()), window));
    auto* pages = Child<QTabWidget>(form, "PageControl1");
    if (pages == nullptr)
        return;
    // Handled by name below, as the dialog's own buttons.
    const auto byName = [](const QObject& widget) { return widget.objectName() == QLatin1String("btnAdd1"); };
    // Their texts are data: the countdown and the System folder's path.
    const auto holdsData = [](const QObject& label) {
        // Translating these would remember the first value shown as their English text and put it
        // back on each later pass.
        return label.objectName() == QLatin1String("lblTimer1") || label.objectName() == QLatin1String("lblSystemPath1");
    };
    for (int index = 0; index < pages->count(); ++index) {
        QWidget& page = *pages->widget(index);
        // A tab is no QObject and cannot hold a property, so its English text is kept on the page
        // widget.
        pages->setTabText(index, lookup(FirstSeen(page, kEnglishCaption, pages->tabText(index)), window));
        for (QCheckBox* box : DirectlyOn<QCheckBox>(page))
            TranslateText(*box, window, lookup);
    }
    for (int index = 0; index < pages->count(); ++index) {
        for (QLabel* label : DirectlyOn<QLabel>(*pages->widget(index))) {
            if (!holdsData(*label))
                TranslateText(*label, window, lookup);
        }
    }
    for (int index = 0; index < pages->count(); ++index) {
        for (QPushButton* button : DirectlyOn<QPushButton>(*pages->widget(index))) {
            if (!byName(*button))
                TranslateText(*button, window, lookup);
        }
    }
    // The rule kinds (separators "--" included: a translator may draw them
    // otherwise) and the interval's units.
    for (const char* name : {"cbList1", "cbxIntervalUnit1"}) {
        auto* box = Child<QComboBox>(form, name);
        if (box == nullptr)
            continue;
        QStringList english = box->property(kEnglishItems).toStringList();
        if (english.isEmpty()) {
            for (int item = 0; item < box->count(); ++item)
                english.push_back(box->itemText(item));
            box->setProperty(kEnglishItems, english);
        }
        // Items are renamed in place, which keeps the selected index. Both bounds count because
        // the box may have gained or lost items since the list was remembered.
        for (int item = 0; item < english.size() && item < box->count(); ++item)
            box->setItemText(item, lookup(english[item], window));
    }
    for (const char* name : {"Delete1", "Clear1"}) {
        if (auto* item = form.findChild<QAction*>(QString::fromLatin1(name)))
            TranslateText(*item, window, lookup);
    }
    // Found by name anywhere in the form, so it does not matter whether they sit on a page.
    for (const char* name : {"btnAdd1", "btnOK1", "btnCancel1"}) {
        if (auto* button = Child<QPushButton>(form, name))
            TranslateText(*button, window, lookup);
    }
}

// The toolkit's standard texts (message box buttons, file dialogs) in the
// language file's locale; none when it names none or the toolkit has none.
void UseToolkitTranslation(const std::string& locale)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    const QString name = QStringLiteral("ToolkitTranslation");
    // Deleting a QTranslator also takes it out of the application, so translations do not pile up;
    // on the first call this deletes null, which does nothing.
    delete application->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
    if (locale.empty())
        return;
    // Dates and numbers the windows format follow the language too.
    QLocale::setDefault(QLocale(QString::fromStdString(locale)));
    auto* translator = new QTranslator(application);
    translator->setObjectName(name);
    // QTranslator tries shorter names when the full one is not found: for "de_AT" it looks for
    // qtbase_de_AT and then qtbase_de.
    if (translator->load(QStringLiteral("qtbase_") + QString::fromStdString(locale),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

// The lookup holds a reference to `text`, so it must not be used after `text` is gone.
CaptionLookup LookupIn(const TextLookup& text)
{
    return [&text](const QString& english, std::string_view window) {
        return QString::fromStdString(text.TranslateText(english.toStdString(), window));
    };
}

// A form kind other than these two is left as it is.
void TranslateCaptions(QWidget& form, std::string_view formKind, const CaptionLookup& lookup)
{
    if (formKind == kMainFormKind)
        TranslateMainForm(form, lookup);
    else if (formKind == kPreferencesFormKind)
        TranslatePreferencesForm(form, lookup);
}

bool ApplyLanguage(TextLookup& text, const std::string& language, std::string_view formKind, QWidget& form)
{
    // The language file's path is asked of a copy, so a refused language leaves both `text` and
    // the form unchanged.
    TextLookup candidate = text;
    candidate.SetLanguage(language);
    if (language.empty() || !platform::FileExists(candidate.LanguageFile()))
        return false;
    TranslateCaptions(form, formKind, LookupIn(candidate));
    text.SetLanguage(language);
    // The toolkit's texts belong to the whole application, so only the main form switches them.
    // Locale is asked after SetLanguage to get the new language's.
    if (formKind == kMainFormKind)
        UseToolkitTranslation(text.Locale());
    return true;
}

void ApplyCurrentLanguage(const TextLookup& text, std::string_view formKind, QWidget& form)
{
    // With no language set, the form keeps the captions it has. Unlike ApplyLanguage, this neither
    // tests for the language file nor touches the toolkit's translation.
    if (!text.Language().empty())
        TranslateCaptions(form, formKind, LookupIn(text));
}
