/*
 * Builds the modal preferences dialog with its four tabs, fills it from the settings file and
 * carries the user's choices back. The constructor creates the widgets, wires their signals and
 * then calls FormCreate, whose loading fires some of those same handlers. Values on the tabs are
 * gathered and written when OK is pressed, while disabling the cycling, closing immediately and
 * the screensaver button act at the click. The date rules live in m_rules, kept row for row beside
 * the visible list, and are saved from done(), which OK and Cancel both reach. Files, store and
 * callbacks come in through m_services, and several callbacks may be empty.
 */
#include "main/ui/TfrmOptions1.h"

#include "common/VslToolsFiles.h"
#include "main/logic/Durations.h"
#include "main/logic/MainSettings.h"
#include "main/logic/RuleWording.h"
#include "main/logic/TextLookup.h"
#include "main/ui/ErrorBox.h"
#include "main/ui/LanguageCaptions.h"
#include "main/ui/MessageBoxes.h"
#include "main/ui/PathText.h"
#include "main/ui/TfrmRulePreview1.h"
#include "main/ui/WidgetText.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Text colours for Label, which takes them by pointer: navy for introductions, maroon for the
// close-immediately warning, grey for the countdown and side notes.
const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kGrey(128, 128, 128);

// The size of the dialog's client area as designed; translated captions may widen it.
constexpr QSize kDesignSize(366, 287);


// A null `colour` leaves the inherited text colour alone. The palette is copied, changed in its
// WindowText role, which QLabel draws with, and set back, so other roles stay as inherited.
QLabel* Label(const QString& caption, QWidget* parent, const QColor* colour = nullptr, bool wrap = false)
{
    auto* label = new QLabel(caption, parent);
    if (colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    label->setWordWrap(wrap);
    return label;
}

void MakeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// The interval boxes and the rule number box take digits and Backspace; keys
// that type nothing (arrows, Delete, Tab, Return, Escape) keep their jobs.
bool DigitKeyPasses(const QKeyEvent& key)
{
    // These keys do carry text, Backspace "\b" and Return "\r" for instance, so the digit test
    // below would refuse them; they have to be let through by key code.
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    // Arrows and bare modifiers have empty text and pass. Of the rest just one ASCII digit passes:
    // "7" does, "a", "-" and the control character of a Ctrl+letter shortcut do not.
    return text.isEmpty() || (text.size() == 1 && text.front() >= u'0' && text.front() <= u'9');
}

} // namespace

// The order matters: the tabs first, since they create the members the connections name; the
// connections and event filters before FormCreate, since loading relies on them; the translation
// before the size is fixed, since captions decide how much room is needed.
TfrmOptions1::TfrmOptions1(PreferencesServices services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmOptions1"));
    setWindowTitle(QStringLiteral("Vistrello - Options"));
    // Modal to the main window only: the tray icon and its menu go on working.
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, so it must be created with new, and a pointer kept to
    // it is invalid after the close unless it is a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // ShowPage casts a PreferencesPage to a tab index, so the tabs have to be added in the order
    // of that enum's values.
    PageControl1->addTab(CreateBasicOptionsTab(), QStringLiteral("Basic Options"));
    PageControl1->addTab(CreateScreensaverTab(), QStringLiteral("Screensaver"));
    PageControl1->addTab(CreateAdvancedOptionsTab(), QStringLiteral("Advanced Options"));
    PageControl1->addTab(CreateTimeBasedCyclingTab(), QStringLiteral("Time Based Cycling"));
    // Every tab in sight: the dialog grows to fit their captions.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);

    btnCancel1 = Named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel1");
    btnOK1 = Named(new QPushButton(QStringLiteral("&OK"), this), "btnOK1");
    MakeBold(btnOK1);
    // Neither is the default button: Return in a box does not close the dialog.
    for (QPushButton* button : {btnCancel1, btnOK1}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(75);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel1);
    buttons->addWidget(btnOK1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(PageControl1, 1);
    column->addLayout(buttons);

    ConnectGuarded(btnOK1, &QPushButton::clicked, this, &TfrmOptions1::btnOK1Click);
    // reject() ends in done(), so Cancel skips the writing of the preferences in btnOK1Click but
    // still saves the date rules.
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(chkDisableCycling1, &QCheckBox::toggled, this, &TfrmOptions1::chkDisableCycling1Click);
    // The toggled state is passed straight on as the enabled state. No signal comes when the box
    // starts unchecked and stays so; ShowPauseAvailability sets that first state.
    connect(chkRandom1, &QCheckBox::toggled, chkNoRepeat1, &QWidget::setEnabled);
    // clicked, not toggled: only the user's click asks and writes.
    ConnectGuarded(chkCloseImmediately1, &QCheckBox::clicked, this, &TfrmOptions1::chkCloseImmediately1Click);
    ConnectGuarded(btnCreateScreensaver1, &QPushButton::clicked, this, &TfrmOptions1::btnCreateScreensaver1Click);
    ConnectGuarded(cbNr1, &QComboBox::editTextChanged, this, &TfrmOptions1::cbNr1Change);
    // Which numbers are valid depends on the kind too.
    ConnectGuarded(cbList1, &QComboBox::currentIndexChanged, this, &TfrmOptions1::cbNr1Change);
    ConnectGuarded(btnAdd1, &QPushButton::clicked, this, &TfrmOptions1::btnAdd1Click);
    ConnectGuarded(btnNextDays1, &QPushButton::clicked, this, &TfrmOptions1::btnNextDays1Click);
    ConnectGuarded(PopupMenu1, &QMenu::aboutToShow, this, &TfrmOptions1::PopupMenu1Popup);
    ConnectGuarded(btnDeleteRule1, &QPushButton::clicked, this, &TfrmOptions1::Delete1Click);
    ConnectGuarded(lbList1, &QListWidget::itemSelectionChanged, this,
        [this] {
            const bool selected = SelectedRuleRow() >= 0;
            btnDeleteRule1->setEnabled(selected);
            Delete1->setEnabled(selected);
        });
    // For a scrolling view such as the list, the position is given in viewport coordinates, so it
    // is the viewport that maps it to the screen.
    ConnectGuarded(lbList1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& position) { PopupMenu1->popup(lbList1->viewport()->mapToGlobal(position)); });
    // The combo box keeps the focus and hands keys to its line edit directly.
    for (QObject* box : {static_cast<QObject*>(edtInterval1), static_cast<QObject*>(edtSSInterval1),
             static_cast<QObject*>(cbNr1), static_cast<QObject*>(cbNr1->lineEdit()),
             static_cast<QObject*>(lblSystemPath1), static_cast<QObject*>(lbList1)})
        box->installEventFilter(this);

    // Runs with the signals already connected: a stored "disable cycling" checks its box here, and
    // the resulting toggled signal greys the interval controls.
    FormCreate();
    // Has to come before sizeHint() is asked below, or the fixed size would be measured on the
    // untranslated captions.
    ApplyCurrentLanguage(m_services.Text, kPreferencesFormKind, *this);
    // The setting changed most often takes the keyboard first.
    edtInterval1->setFocus();
    edtInterval1->selectAll();

    // Fixed in size, as designed, unless translated captions need more room.
    const QSize size = kDesignSize.expandedTo(sizeHint());
    // expandedTo takes the larger value in each direction on its own: a hint of 420 x 280 against
    // the design's 366 x 287 gives 420 x 287.
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

// Lays the tab out in a three-column grid. The object names given here are more than labels:
// ShowValues and ValuesShown find the check boxes by them, so a renamed box must be renamed in
// kBasicCheckBoxes too.
QWidget* TfrmOptions1::CreateBasicOptionsTab()
{
    auto* tab = Named(new QWidget, "tsBasicOptions1");
    chkDisableCycling1 = Named(new QCheckBox(QStringLiteral("&Disable auto cycling"), tab), "chkDisableCycling1");
    lblInterval1 = Named(Label(QStringLiteral("Cycle Interval:"), tab), "lblInterval1");
    edtInterval1 = Named(new QLineEdit(tab), "edtInterval1");
    edtInterval1->setMaximumWidth(70);
    cbxIntervalUnit1 = Named(new QComboBox(tab), "cbxIntervalUnit1");
    // The index in this box is cast to and from IntervalUnit, so the names must stand in the order
    // of that enum.
    for (const std::string_view unit : kIntervalUnitNames)
        cbxIntervalUnit1->addItem(FromText(unit));
    lblInterval1->setBuddy(edtInterval1);
    // The dashes stand until the first ShowCountdown call replaces them.
    lblTimer1 = Named(Label(QStringLiteral("---"), tab, &kGrey), "lblTimer1");
    auto* tillNext = Named(Label(QStringLiteral("sec till next cycle"), tab), "lblTillNextCycle1");
    chkRandom1 = Named(new QCheckBox(QStringLiteral("&Random Image"), tab), "chkRandom1");
    chkNoRepeat1 = Named(new QCheckBox(QStringLiteral("&Never repeat a picture until all were shown"), tab), "chkNoRepeat1");
    chkGreyscale1 = Named(new QCheckBox(QStringLiteral("&Greyscale"), tab), "chkGreyscale1");
    chkStretchLarger1 = Named(new QCheckBox(QStringLiteral("&Stretch image when larger than"), tab), "chkStretchLarger1");
    cbxResolutions1 = Named(new QComboBox(tab), "cbxResolutions1");
    chkStretchSmaller1 = Named(new QCheckBox(QStringLiteral("Don't stretch when smaller than "), tab), "chkStretchSmaller1");
    cbxResolutions2 = Named(new QComboBox(tab), "cbxResolutions2");
    chkKeepAspect1 = Named(new QCheckBox(Translated("Keep &proportions when stretching"), tab), "chkKeepAspect1");
    chkBlackBars1 = Named(new QCheckBox(Translated("B&lack bars around pictures that do not fill the screen"), tab), "chkBlackBars1");
    chkShowTray1 = Named(new QCheckBox(QStringLiteral("Show &tray"), tab), "chkShowTray1");
    chkShowImages1 = Named(new QCheckBox(QStringLiteral("Show &Images"), tab), "chkShowImages1");
    chkSaveImage1 = Named(new QCheckBox(QStringLiteral("Save &Images"), tab), "chkSaveImage1");
    chkPauseFullScreen1 = Named(
        new QCheckBox(QStringLiteral("Don't change while a &full-screen program is active"), tab), "chkPauseFullScreen1");
    chkPauseOnBattery1 = Named(new QCheckBox(QStringLiteral("Don't change while on &battery"), tab), "chkPauseOnBattery1");

    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);
    // Counts the grid rows while they are filled. A line using `row++` finishes its row; one using
    // plain `row` leaves it open for a second widget beside it.
    int row = 0;
    grid->addWidget(chkDisableCycling1, row++, 0, 1, 3);
    auto* interval = new QHBoxLayout;
    // Inside the grid, whose spacing differs by direction, the row would get
    // none from the style: the caption would touch its box.
    interval->setSpacing(6);
    interval->addWidget(lblInterval1);
    interval->addWidget(edtInterval1);
    interval->addWidget(cbxIntervalUnit1);
    interval->addSpacing(8);
    interval->addWidget(lblTimer1);
    interval->addSpacing(4);
    interval->addWidget(tillNext);
    interval->addStretch(1);
    grid->addLayout(interval, row++, 0, 1, 3);
    grid->addWidget(chkRandom1, row++, 0, 1, 3);
    // Under Random, which it refines.
    auto* noRepeat = new QHBoxLayout;
    noRepeat->addSpacing(18);
    noRepeat->addWidget(chkNoRepeat1, 1);
    grid->addLayout(noRepeat, row++, 0, 1, 3);
    grid->addWidget(chkGreyscale1, row++, 0, 1, 3);
    // Check box and size box share a row, so the row is advanced by the second of them.
    grid->addWidget(chkStretchLarger1, row, 0);
    grid->addWidget(cbxResolutions1, row++, 1);
    grid->addWidget(chkStretchSmaller1, row, 0);
    grid->addWidget(cbxResolutions2, row++, 1);
    grid->addWidget(chkKeepAspect1, row++, 0, 1, 3);
    grid->addWidget(chkBlackBars1, row++, 0, 1, 3);
    grid->addWidget(chkShowTray1, row++, 0, 1, 3);
    grid->addWidget(chkShowImages1, row++, 0, 1, 3);
    grid->addWidget(chkSaveImage1, row++, 0, 1, 3);
    grid->addWidget(chkPauseFullScreen1, row++, 0, 1, 3);
    grid->addWidget(chkPauseOnBattery1, row++, 0, 1, 3);
    // The third column holds no widget of its own and takes the spare width, which keeps the size
    // boxes next to their captions.
    grid->setColumnStretch(2, 1);
    // `row` is now 14, one past the last used row (13). Stretching that empty row pushes the
    // options to the top instead of spreading them over the height.
    grid->setRowStretch(row, 1);
    return tab;
}

// The caption and button text set here are starting values; SetScreensaverTexts replaces them
// according to whether the screensaver is installed. The interval box goes through the same digit
// filter as the one on the first tab.
QWidget* TfrmOptions1::CreateScreensaverTab()
{
    auto* tab = Named(new QWidget, "tsScreensaver1");
    lblScreenSaver1 = Named(
        Label(QStringLiteral("Click here to create a new screensaver which cycles through your pictures."), tab, &kNavy,
            true),
        "lblScreenSaver1");
    btnCreateScreensaver1 = Named(new QPushButton(QStringLiteral("&Create Screensaver"), tab), "btnCreateScreensaver1");
    btnCreateScreensaver1->setAutoDefault(false);
    MakeBold(btnCreateScreensaver1);
    auto* explanation = Label(QStringLiteral("If you want, you can set the interval to cycle each image."), tab, nullptr, true);
    auto* intervalCaption = Label(QStringLiteral("Interval:"), tab);
    edtSSInterval1 = Named(new QLineEdit(tab), "edtSSInterval1");
    edtSSInterval1->setMaximumWidth(70);
    intervalCaption->setBuddy(edtSSInterval1);
    auto* seconds = Label(QStringLiteral("sec."), tab);
    auto* addImages = Label(
        QStringLiteral("To add images to your ScreenSaver, just add them to the list in Vistrello, as you normally would."),
        tab, &kGrey, true);
    auto* allSettings = Label(QStringLiteral("All settings for Vistrello are valid for your screensaver."), tab, &kGrey, true);

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(lblScreenSaver1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnCreateScreensaver1);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    column->addSpacing(10);
    column->addWidget(explanation);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(intervalCaption);
    intervalRow->addWidget(edtSSInterval1);
    intervalRow->addWidget(seconds);
    intervalRow->addStretch(1);
    column->addLayout(intervalRow);
    column->addSpacing(10);
    column->addWidget(addImages);
    column->addWidget(allSettings);
    column->addStretch(1);
    return tab;
}

// The check box here asks and writes at the click, see chkCloseImmediately1Click. The folder label
// is created empty, and ShowSystemPath fills it once there is a width to fit.
QWidget* TfrmOptions1::CreateAdvancedOptionsTab()
{
    auto* tab = Named(new QWidget, "tsAdvancedOptions1");
    chkCloseImmediately1 = Named(
        new QCheckBox(QStringLiteral("&Immediately close Vistrello after a cycle."), tab), "chkCloseImmediately1");
    auto* warning = Named(Label(QStringLiteral("If this option is checked, you cannot open the Main Window of Vistrello "
                                               "anymore. To do so, delete the file named DontStartup.qsf in the System "
                                               "subfolder of Vistrello."),
                              tab, &kMaroon, true),
        "lblWarning1");
    auto* caption = Label(QStringLiteral("System Folder:"), tab);
    lblSystemPath1 = Named(Label(QString(), tab), "lblSystemPath1");
    // It takes the width it gets and shortens the path to fit.
    lblSystemPath1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(chkCloseImmediately1);
    column->addWidget(warning);
    column->addStretch(1);
    column->addWidget(caption);
    column->addWidget(lblSystemPath1);
    return tab;
}

// Builds the rule editor: the list with its popup menu and Delete button, and below it the number
// and kind boxes with Add. Delete and Add start disabled because nothing is selected and no number
// entered yet.
QWidget* TfrmOptions1::CreateTimeBasedCyclingTab()
{
    auto* tab = Named(new QWidget, "tsTimeBasedCycling1");
    auto* line1 = Label(QStringLiteral("If you want you can let Vistrello cycle on definite dates."), tab, &kNavy, true);
    auto* line2 = Label(QStringLiteral("For example: cycle every 6th of each month..."), tab, &kNavy, true);
    lbList1 = Named(new QListWidget(tab), "lbList1");
    // Makes the list emit customContextMenuRequested, which the constructor connects to
    // PopupMenu1, instead of handling the menu itself.
    lbList1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = Named(new QMenu(lbList1), "PopupMenu1");
    Delete1 = Named(PopupMenu1->addAction(QStringLiteral("&Delete")), "Delete1");
    Clear1 = Named(PopupMenu1->addAction(QStringLiteral("C&lear")), "Clear1");
    ConnectGuarded(Delete1, &QAction::triggered, this, &TfrmOptions1::Delete1Click);
    ConnectGuarded(Clear1, &QAction::triggered, this, &TfrmOptions1::Clear1Click);
    btnDeleteRule1 = Named(new QPushButton(QStringLiteral("&Delete"), tab), "btnDeleteRule1");
    btnDeleteRule1->setAutoDefault(false);
    btnDeleteRule1->setEnabled(false);

    auto* every = Label(QStringLiteral("Cycle Time: every"), tab);
    cbNr1 = Named(new QComboBox(tab), "cbNr1");
    cbNr1->setEditable(true);
    // Without this, Return in the box would add the typed number to the drop-down entries.
    cbNr1->setInsertPolicy(QComboBox::NoInsert);
    for (int day = 1; day <= 31; ++day)
        cbNr1->addItem(QString::number(day));
    // Adding the first item to an empty combo box selects it; -1 clears that, so the number starts
    // empty rather than at 1.
    cbNr1->setCurrentIndex(-1);
    cbNr1->setMinimumContentsLength(3);
    every->setBuddy(cbNr1);
    cbList1 = Named(new QComboBox(tab), "cbList1");
    // The rule functions receive the kind as an index into this box, so its entries must keep the
    // order of kKindBoxEntries.
    for (const std::string_view entry : kKindBoxEntries)
        cbList1->addItem(FromText(entry));
    cbList1->setCurrentIndex(0);
    btnAdd1 = Named(new QPushButton(QStringLiteral("&Add"), tab), "btnAdd1");
    btnAdd1->setAutoDefault(false);
    btnAdd1->setEnabled(false);
    btnNextDays1 = Named(new QPushButton(QStringLiteral("Show the next &30 days"), tab), "btnNextDays1");
    btnNextDays1->setAutoDefault(false);

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(line1);
    column->addWidget(line2);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbList1, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(btnDeleteRule1);
    listButtons->addStretch(1);
    listRow->addLayout(listButtons);
    column->addLayout(listRow, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(every);
    addRow->addWidget(cbNr1);
    addRow->addWidget(cbList1, 1);
    addRow->addWidget(btnAdd1);
    column->addLayout(addRow);
    auto* previewRow = new QHBoxLayout;
    previewRow->addStretch(1);
    previewRow->addWidget(btnNextDays1);
    column->addLayout(previewRow);
    return tab;
}

// Previews the rules as they stand in the dialog, including ones added since the last save. open()
// returns at once, so the window is created on the heap with the dialog as its parent.
void TfrmOptions1::btnNextDays1Click()
{
    // Stands in when the caller supplied no NextPictures: whatever count is asked for, the answer
    // is an empty list.
    const auto noPictures = [](std::size_t) { return std::vector<std::string>(); };
    auto* preview = new TfrmRulePreview1(
        m_rules, m_services.NextPictures ? m_services.NextPictures : noPictures, m_services.Text, this);
    preview->open();
}

QString TfrmOptions1::Translated(const char* english) const
{
    return FromText(m_services.Text.TranslateText(english, kPrefForm));
}

// Fills the freshly built widgets from the settings file. The size lists must be filled before
// ShowValues, because selecting an index in an empty combo box has no effect.
void TfrmOptions1::FormCreate()
{
    ShowPage(PreferencesPage::BasicOptions);
    // Tells chkCloseImmediately1Click that values are being shown and not chosen, so that it
    // neither asks nor writes.
    Loading = true;
    for (const Settings::ScreenSize size : Settings::kSizeList) {
        const QString text = FromText(Settings::SizeText(size));
        cbxResolutions1->addItem(text);
        cbxResolutions2->addItem(text);
    }
    ShowValues(LoadPreferences(m_services.SettingsFile, m_services.Screen));
    ShowPauseAvailability();
    ShowSystemPath();
    SetScreensaverTexts();
    Loading = false;
    // Loaded rules take the same way in as added ones, through AppendRule, so the list and m_rules
    // match from the start.
    for (DateRule& rule : LoadDateRules(m_services.SettingsFile))
        AppendRule(std::move(rule));
    // Sets the first state and tooltip of Add; nothing else has asked for them if no signal came
    // from the number or kind box.
    cbNr1Change();
}

// Greys the options that cannot take effect. A greyed box keeps its check mark, and ValuesShown
// still reads it, so pressing OK does not lose the stored choice.
void TfrmOptions1::ShowPauseAvailability()
{
    chkNoRepeat1->setEnabled(chkRandom1->isChecked());
    // `unknown` holds the reason why a state cannot be detected. If present, the box is disabled
    // and the translated reason becomes its tooltip; if absent, the box is enabled and the tooltip
    // cleared.
    const auto show = [this](QCheckBox* box, const std::optional<std::string>& unknown) {
        box->setEnabled(!unknown);
        box->setToolTip(unknown ? Translated(unknown->c_str()) : QString());
    };
    show(chkPauseFullScreen1, m_services.FullScreenUnknown);
    show(chkPauseOnBattery1, m_services.BatteryUnknown);
}

// Every name in kBasicCheckBoxes must belong to an existing check box, as the result of findChild
// is used without a null test. `values.*box.Field` picks the matching member of the values through
// a member pointer.
void TfrmOptions1::ShowValues(const PreferencesValues& values)
{
    // By object name, as the keys are found: setting a box raises its click.
    for (const CheckBoxSetting& box : kBasicCheckBoxes)
        findChild<QCheckBox*>(FromText(box.Name))->setChecked(values.*box.Field);
    cbxResolutions1->setCurrentIndex(values.Res1);
    cbxResolutions2->setCurrentIndex(values.Res2);
    const IntervalInUnit interval = ShowInterval(values.Interval);
    edtInterval1->setText(FromText(interval.Number));
    cbxIntervalUnit1->setCurrentIndex(static_cast<int>(interval.Unit));
    edtSSInterval1->setText(FromText(values.ScreenSaverInterval));
    chkCloseImmediately1->setChecked(values.CloseImmediately);
}

// The reverse of ShowValues: a setting added to one has to be added to the other, or OK would
// write the default instead of what was loaded. It reads the widgets and writes nothing.
PreferencesValues TfrmOptions1::ValuesShown() const
{
    PreferencesValues values;
    for (const CheckBoxSetting& box : kBasicCheckBoxes)
        values.*box.Field = findChild<QCheckBox*>(FromText(box.Name))->isChecked();
    values.Res1 = cbxResolutions1->currentIndex();
    values.Res2 = cbxResolutions2->currentIndex();
    // Number and unit are joined back into the one stored value that ShowInterval had split for
    // display. The number is passed as typed; btnOK1Click checks it afterwards.
    values.Interval = StoredInterval(edtInterval1->text().toStdString(), static_cast<IntervalUnit>(cbxIntervalUnit1->currentIndex()));
    values.ScreenSaverInterval = edtSSInterval1->text().toStdString();
    values.CloseImmediately = chkCloseImmediately1->isChecked();
    return values;
}

void TfrmOptions1::ShowPage(PreferencesPage page)
{
    PageControl1->setCurrentIndex(static_cast<int>(page));
}

// With 42 seconds left the label reads "42"; with the note "(paused)" it reads "42 (paused)".
void TfrmOptions1::ShowCountdown(int seconds, const std::string& pausedNote)
{
    lblTimer1->setText(pausedNote.empty() ? QString::number(seconds)
                                          : QString::number(seconds) + u' ' + FromText(pausedNote));
}

// Called once while loading and again on each resize of the label through eventFilter, since the
// width is not settled until the layout has run. The tooltip carries the full path.
void TfrmOptions1::ShowSystemPath()
{
    const QFontMetrics metrics(lblSystemPath1->font());
    // The limit is in pixels, five less than the label's width. The lambda gives ShortenPath the
    // measure of a text in the label's own font.
    const std::string shortened = VslTools::ShortenPath(m_services.SystemFolder, lblSystemPath1->width() - 5,
        [&metrics](std::string_view text) { return metrics.horizontalAdvance(FromText(text)); });
    lblSystemPath1->setText(FromPath(shortened));
    lblSystemPath1->setToolTip(FromPath(m_services.SystemFolder));
}

// Called while loading and after each toggle. A missing ScreensaverInstalled callback counts as
// not installed, and without ToggleScreensaver the button is disabled.
void TfrmOptions1::SetScreensaverTexts()
{
    const bool installed = m_services.ScreensaverInstalled && m_services.ScreensaverInstalled();
    lblScreenSaver1->setText(installed ? Translated("Click here to delete the Vistrello screensaver.")
                                       : Translated("Click here to create a new screensaver which cycles through your pictures."));
    btnCreateScreensaver1->setText(installed ? Translated("&Delete Screensaver") : Translated("&Create Screensaver"));
    btnCreateScreensaver1->setEnabled(static_cast<bool>(m_services.ToggleScreensaver));
}

// Sees the events of the watched widgets before they do. Returning true swallows the event;
// returning false lets the widget handle it.
bool TfrmOptions1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbList1) {
        // The Delete key deletes the selected rule, as the button does.
        if (event->type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(*event).key() == Qt::Key_Delete) {
            Delete1Click();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // The path label is watched for its size alone and is left out here. What remains are the two
    // interval boxes and the number box with its line edit, where a refused key stops.
    if (event->type() == QEvent::KeyPress && watched != lblSystemPath1) {
        // edtSSInterval1KeyPress for both interval boxes, cbNr1KeyPress for the number box.
        return !DigitKeyPasses(static_cast<const QKeyEvent&>(*event));
    }
    if (watched == lblSystemPath1 && event->type() == QEvent::Resize)
        ShowSystemPath();
    return QDialog::eventFilter(watched, event);
}

// --- OK, Cancel, closing ------------------------------------------------------

void TfrmOptions1::btnOK1Click()
{
    const PreferencesValues values = ValuesShown();
    // Checked before anything is written: a refused OK changes nothing.
    if (const auto problem = IntervalProblem(values, m_services.Text)) {
        // Two boxes can be at fault. If the cycle interval yields a value, the problem must lie in
        // the screensaver interval; otherwise the cycle interval is the one to show.
        QLineEdit* box = IntervalSeconds(values.Interval) ? edtSSInterval1 : edtInterval1;
        // Each box was created with its tab page as parent, so the parent is the page to bring
        // forward. The page must be in front before the box can take the focus.
        PageControl1->setCurrentWidget(box->parentWidget());
        MessageBoxes::Show(this, QMessageBox::Warning, windowTitle(), FromText(*problem), QMessageBox::Ok);
        box->setFocus();
        box->selectAll();
        return;
    }
    // Two separate targets: the settings file, then the store the program is running with. The
    // list view callback follows both, so that it finds the new values in place.
    WritePreferences(m_services.SettingsFile, values);
    ApplyPreferences(m_services.Store, values);
    if (m_services.ListViewSettingsChanged)
        m_services.ListViewSettingsChanged();
    accept();
}

// accept() and reject() both end here, and so does closing the window, which QDialog treats as a
// reject. That makes it the one spot where the rules are saved, so rule edits survive Cancel.
void TfrmOptions1::done(int result)
{
    // Before QDialog::done, because that call hides the dialog and, with WA_DeleteOnClose,
    // schedules its deletion.
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmOptions1::FormClose()
{
    SaveDateRules(m_services.SettingsFile, m_rules);
}

// --- Settings that act at once ------------------------------------------------

void TfrmOptions1::chkDisableCycling1Click()
{
    const bool disabled = chkDisableCycling1->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(lblInterval1), static_cast<QWidget*>(edtInterval1),
             static_cast<QWidget*>(cbxIntervalUnit1), static_cast<QWidget*>(lblTimer1)})
        control->setEnabled(!disabled);
    m_services.Store.SetDisableCycling(disabled);
}

// Unchecking needs no confirmation, checking does. The setChecked calls below cannot bring control
// back here, since the handler hangs on clicked, which setChecked does not emit.
void TfrmOptions1::chkCloseImmediately1Click()
{
    if (Loading)
        return;
    const bool checked = chkCloseImmediately1->isChecked();
    if (checked) {
        const auto answer = MessageBoxes::Show(this, QMessageBox::Warning, windowTitle(),
            FromText(CloseImmediatelyWarning(m_services.Text)), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            // Nothing was stored: the box shows what is in force.
            chkCloseImmediately1->setChecked(false);
            return;
        }
    }
    const auto failedMarker
        = SetCloseImmediately(m_services.SettingsFile, m_services.SystemFolder, checked, m_services.Text);
    // A returned value is the path of the marker file that could not be written. The box is
    // cleared and the path put in place of "%s" in the translated message.
    if (failedMarker) {
        chkCloseImmediately1->setChecked(false);
        ShowErrorBox(Translated("Unable to write to %s").replace(QStringLiteral("%s"), FromPath(*failedMarker)));
    }
}

void TfrmOptions1::btnCreateScreensaver1Click()
{
    if (m_services.ToggleScreensaver)
        m_services.ToggleScreensaver();
    // Asks for the installed state afresh instead of assuming that the toggle worked, so caption
    // and button follow the actual result.
    SetScreensaverTexts();
}

// --- The rule editor ------------------------------------------------------------

void TfrmOptions1::cbNr1Change()
{
    btnAdd1->setEnabled(IsValidRuleNumber(cbNr1->currentText().toStdString(), cbList1->currentIndex()));
    // Which numbers the kind takes, so a greyed Add says why.
    const std::string_view hint = RuleNumberHint(cbList1->currentIndex());
    const QString tip = hint.empty() ? QString() : FromText(m_services.Text.TranslateText(hint, kPrefForm));
    btnAdd1->setToolTip(tip);
    cbNr1->setToolTip(tip);
}

void TfrmOptions1::btnAdd1Click()
{
    if (!IsValidRuleNumber(cbNr1->currentText().toStdString(), cbList1->currentIndex()))
        return;
    AppendRule(BuildDateRule(cbNr1->currentText().toStdString(), cbList1->currentIndex(),
        cbList1->currentText().toStdString(), m_services.Text));
}

// Keeps list row i and m_rules[i] the same rule; Delete1Click depends on it, so rules must be
// added through here.
void TfrmOptions1::AppendRule(DateRule rule)
{
    // In words the user reads; the stored text, which older versions show,
    // as its tooltip.
    auto* item = new QListWidgetItem(FromText(DescribeRule(rule, m_services.Text)), lbList1);
    item->setToolTip(FromText(rule.Text));
    m_rules.push_back(std::move(rule));
}

void TfrmOptions1::PopupMenu1Popup()
{
    const bool any = lbList1->count() > 0;
    Delete1->setEnabled(any && SelectedRuleRow() >= 0);
    Clear1->setEnabled(any);
}

// Gives the selected row or -1. The current item alone is not enough: a row that was deselected
// can still be the current one.
int TfrmOptions1::SelectedRuleRow() const
{
    const QListWidgetItem* current = lbList1->currentItem();
    return current != nullptr && current->isSelected() ? lbList1->row(current) : -1;
}

// Shared by the button, the menu entry and the Delete key. The key is not greyed when nothing is
// selected, so the row is tested here.
void TfrmOptions1::Delete1Click()
{
    const int row = SelectedRuleRow();
    if (row < 0 || row >= static_cast<int>(m_rules.size()))
        return;
    // takeItem hands the item over to the caller, hence the delete. The same index then goes from
    // m_rules: with rules A, B, C and row 1, both keep A and C.
    delete lbList1->takeItem(row);
    m_rules.erase(m_rules.begin() + row);
}

// Empties both sides together. The settings file still holds the old rules until done() saves the
// now empty set.
void TfrmOptions1::Clear1Click()
{
    lbList1->clear();
    m_rules.clear();
}
