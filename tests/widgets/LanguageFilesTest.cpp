// The shipped language files against the program: English.lng holds every
// text the program looks up, each translation holds every key of it with a
// value, and no translation gives two items of one menu or one dialog page
// the same accelerator. Read with the program's own reader.
//
// Captions are gathered from the windows themselves (the language pass over
// them, their menus and buttons) and messages from the calls that look them
// up in the sources, so a new caption or message cannot ship untranslatable.
// A window added later joins in ProgramCaptions: its captions through the
// language pass or TranslateText with its window name (kAboutForm for
// "AboutForm"), its keyboard groups in CollectGroups.

#include "common/ListFile.h"
#include "main/logic/TextLookup.h"
#include "main/ui/LanguageCaptions.h"
#include "main/ui/TfrmBrowse1.h"
#include "platform/ini/IniFile.h"
#include "platform/system/SystemFolder.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Pictures.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

namespace {

using testsupport::Named;

// Ends in a slash, as does kShippedFolder, because folder and file names are appended to them
// directly.
const std::string kSourceRoot = std::string(VISTRELLO_TEST_DATA) + "/../../";
const std::string kShippedFolder = kSourceRoot + "system/";

// One text that English.lng has to hold. The English text is itself the key, so nothing maps
// captions to identifiers.
struct Caption {
    std::string Window; // the section is "WordList#" + Window
    std::string Key;
    // Used only in the failure message, to lead the reader to the place that needs the key.
    std::string From; // where the program sets or looks it up
};

// Captions that share the keyboard: a menu, or a dialog page with the dialog's buttons.
struct Group {
    std::string Window;
    std::string Name;
    // English captions as the window shows them; the test translates them under Window before it
    // compares accelerators.
    std::vector<std::string> Keys;
};

// Outer blanks do not survive as part of an INI key, so a caption such as "Path: " has to be
// looked for as "Path:".
std::string Trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

// Covers one level only. A submenu contributes its title here, and its own items form a separate
// group, since they share the keyboard only once it is open.
std::vector<std::string> ActionKeys(const QMenu& menu)
{
    std::vector<std::string> keys;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        keys.push_back(Trimmed(action->menu() ? action->menu()->title() : action->text()));
    }
    return keys;
}

// What the running windows show and look up, in English.
class ProgramCaptions {
public:
    // The order matters: the preferences must be open before their captions can be recorded, and
    // CollectGroups reads both windows.
    ProgramCaptions()
        : m_window(m_system, m_desktop)
    {
        // Makes a translator that notes every caption it is asked for and returns it unchanged.
        // The windows therefore stay in English, and CollectGroups can read keys straight from the
        // widgets.
        const auto record = [this](const char* from) {
            return [this, from](const QString& english, std::string_view window) {
                Captions.push_back({std::string(window), Trimmed(english), from});
                return english;
            };
        };
        TranslateCaptions(m_window, kMainFormKind, record("main window"));
        // trigger() returns with the dialog still open, which is why it can be found by name on
        // the next line.
        Named<QAction>(m_window, "actPreferences1")->trigger();
        m_options = Named<QDialog>(m_window, "frmOptions1");
        TranslateCaptions(*m_options, kPreferencesFormKind, record("preferences"));
        CollectGroups();
    }
    // Closes the preferences while the main window still exists, as members are destroyed only
    // after this body has run.
    ~ProgramCaptions() { m_options->reject(); }
    ProgramCaptions(const ProgramCaptions&) = delete;
    ProgramCaptions& operator=(const ProgramCaptions&) = delete;

    std::vector<Caption> Captions;
    std::vector<Group> Groups;

private:
    void CollectGroups()
    {
        // Finds menus at any depth, so submenus get groups of their own. The language menu is left
        // out because its items are names of language files, not captions to translate.
        for (const QMenu* menu : m_window.findChildren<QMenu*>()) {
            if (menu->objectName() != QLatin1String("miSetLanguage1"))
                Groups.push_back({std::string(kMainForm), menu->objectName().toStdString(), ActionKeys(*menu)});
        }
        // Alt with a letter reaches the menu bar and the buttons alike.
        Group window{std::string(kMainForm), "menu bar and buttons", {}};
        for (const QAction* menu : m_window.menuBar()->actions())
            window.Keys.push_back(Trimmed(menu->text()));
        for (const char* button : {"btnAdd1", "btnCycle1"})
            window.Keys.push_back(Trimmed(Named<QPushButton>(m_window, button)->text()));
        Groups.push_back(window);

        const auto* pages = Named<QTabWidget>(*m_options, "PageControl1");
        for (int index = 0; index < pages->count(); ++index) {
            // One group per page, each with OK and Cancel added: only one page is visible at a
            // time, so two pages may use the same letter, but neither may take one from the
            // dialog's buttons.
            Group page{std::string(kPrefForm), pages->widget(index)->objectName().toStdString(), {}};
            for (const QAbstractButton* button : pages->widget(index)->findChildren<QAbstractButton*>())
                page.Keys.push_back(Trimmed(button->text()));
            for (const QLabel* label : pages->widget(index)->findChildren<QLabel*>()) {
                // A label without '&' claims no key, and many only show data.
                if (label->text().contains(u'&'))
                    page.Keys.push_back(Trimmed(label->text()));
            }
            // The button shows one caption at a time, so this one is added by hand. Should it be
            // the one on show, the test's set drops the duplicate.
            if (page.Name == "tsScreensaver1")
                page.Keys.push_back("&Delete Screensaver"); // the button's other face
            for (const char* button : {"btnOK1", "btnCancel1"})
                page.Keys.push_back(Trimmed(Named<QPushButton>(*m_options, button)->text()));
            Groups.push_back(page);
        }
        // A popup menu takes the keyboard for itself while open, so it is not merged with the page
        // behind it.
        Groups.push_back({std::string(kPrefForm), "PopupMenu1", ActionKeys(*Named<QMenu>(*m_options, "PopupMenu1"))});

        // The preview has to be opened to read its buttons, and is closed again below so that it
        // does not stay up for the rest of the test.
        Named<QAction>(m_window, "actPreview1")->trigger();
        auto* preview = Named<QWidget>(m_window, "frmPreview1");
        Groups.push_back({std::string(kPreviewForm), "pnlProps1",
            {Trimmed(Named<QPushButton>(*preview, "btnDelete1")->text()),
                Trimmed(Named<QPushButton>(*preview, "btnClose1")->text())}});
        preview->close();

        // No language is set on this lookup, so the browse window comes up with the English
        // captions that serve as keys.
        const TextLookup english(m_system);
        TfrmBrowse1 browser([](std::vector<std::string>) {}, english);
        Group browse{std::string(kBrowseForm), "frmBrowse1", {}};
        // Takes in every push button, including those that show only during a search.
        for (const QPushButton* button : browser.findChildren<QPushButton*>())
            browse.Keys.push_back(Trimmed(button->text()));
        Groups.push_back(browse);
    }

    // Comes before the window members, because Qt needs the application object before the first
    // widget. m_system and m_desktop likewise precede m_window, which is built from them.
    QApplication& m_application = testsupport::EnsureQApplication();
    std::string m_system = testsupport::MakeFolder("System");
    testsupport::RecordingDesktop m_desktop;
    testsupport::MainWindow m_window;
    // Found inside m_window and not owned here; set in the constructor's body once the dialog is
    // open.
    QDialog* m_options = nullptr;
};

// Turns adjacent C++ literals into the one text they stand for. Quotes switch between inside and
// outside, and what lies outside is dropped: "Add " "more" gives Add more.
std::string Unescaped(const std::string& literals)
{
    std::string text;
    bool inside = false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const char c = literals[i];
        if (c == '"') {
            inside = !inside;
        } else if (inside && c == '\\' && i + 1 < literals.size()) {
            // Takes the character after the backslash in the same step, so an escaped quote is
            // added to the text and does not end the literal.
            const char next = literals[++i];
            text += next == 'n' ? '\n' : next;
        } else if (inside) {
            text += c;
        }
    }
    return text;
}

// Every literal handed to TranslateText with a window name, and to the few
// helpers that pass their window themselves.
std::vector<Caption> MessagesInTheSources()
{
    // File and function must both match, since names such as line or phrase are too common to
    // search for on their own.
    struct Helper {
        const char* File;
        const char* Function;
        std::string_view Window;
    };
    // ScreensaverCommands.cpp is listed twice on purpose: its texts appear in two windows, so both
    // sections need them.
    const Helper helpers[] = {
        {"TfrmOptions1.cpp", "Translated", kPrefForm},
        {"TfrmBrowse1.cpp", "translated", kBrowseForm},
        {"TfrmAbout1.cpp", "Translated", kAboutForm},
        // Shown from the main window's Create Screensaver and from the preferences.
        {"ScreensaverCommands.cpp", "translated", kMainForm},
        {"ScreensaverCommands.cpp", "translated", kPrefForm},
        {"AddImageDialog.cpp", "translated", kMainForm},
        {"Preferences.cpp", "problem", kPrefForm},
        {"Preferences.cpp", "line", kPrefForm},
        {"DateRules.cpp", "phrase", kPrefForm},
    };
    // Group 1 is the function, group 2 one or more adjacent literals, group 3 an optional window
    // constant. TranslateText("Add " "more", kMainForm) gives TranslateText, both literals and
    // kMainForm. A call whose first argument is a variable does not match, so its text has to be
    // added by other means.
    const std::regex call(R"re(\b(\w+)\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)(?:,\s*(k\w+Form)\b)?)re");
    std::vector<Caption> messages;
    for (const char* folder : {"main", "common"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceRoot + folder)) {
            // Headers are not scanned, so the messages defined in ListFile.h are added by name
            // below.
            if (entry.path().extension() != ".cpp")
                continue;
            const std::string file = entry.path().filename().string();
            // Kept in a variable because the match iterator points into it for the whole loop.
            const std::string source = testsupport::ReadFile(entry.path().string());
            for (auto match = std::sregex_iterator(source.begin(), source.end(), call); match != std::sregex_iterator();
                 ++match) {
                const std::string function = (*match)[1];
                const std::string text = Unescaped((*match)[2]);
                // kMainForm names "MainForm", kAboutForm "AboutForm".
                if (function == "TranslateText" && (*match)[3].matched)
                    messages.push_back({(*match)[3].str().substr(1), text, file});
                // Goes on after a match, so a file listed for two windows yields one entry for
                // each.
                for (const Helper& helper : helpers) {
                    if (file == helper.File && function == helper.Function)
                        messages.push_back({std::string(helper.Window), text, file});
                }
            }
        }
    }
    // Shown through TranslateText when a list fails to load.
    for (const std::string_view message : {ListFileMessages::kNotEnoughData, ListFileMessages::kWrongFormat,
             ListFileMessages::kUnknownVersion, ListFileMessages::kAnchorMissing, ListFileMessages::kUnexpectedData})
        messages.push_back({std::string(kMainForm), std::string(message), "ListFile.h"});
    // The same text may be listed more than once; the only effect is a repeated lookup.
    return messages;
}

std::string Section(const std::string& window)
{
    return "WordList#" + window;
}

// The accelerator of a caption, lower case; none without a single '&'.
std::optional<QChar> Accelerator(const QString& caption)
{
    // Stops before the last character, so a trailing '&' gives no accelerator. In "Save && E&xit"
    // the doubled mark is skipped as a pair and the result is x.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        // Lower case, so that "&Add" and "m&ax" count as the same key.
        return caption[i + 1].toLower();
    }
    return std::nullopt;
}

// The names come without ".lng": the test appends it to read a file and passes the bare name to
// SetLanguage.
std::vector<std::string> ShippedLanguages()
{
    return platform::ListSystemFiles({kShippedFolder, ""}, ".lng");
}

TEST(LanguageFiles, EnglishHoldsEveryTextTheProgramShowsOrLooksUp)
{
    const ProgramCaptions program;
    std::vector<Caption> wanted = program.Captions;
    const auto messages = MessagesInTheSources();
    // An expression that matched nothing would let the test pass with little checked. The bound
    // lies well above the five messages that are added without the scan.
    ASSERT_GT(messages.size(), 20u) << "the source scan found next to nothing: has the call pattern changed?";
    wanted.insert(wanted.end(), messages.begin(), messages.end());

    const std::string bytes = testsupport::ReadFile(kShippedFolder + "English.lng");
    const platform::IniText english(bytes);
    for (const Caption& caption : wanted) {
        std::string value;
        // EXPECT rather than ASSERT, so that one run reports every missing text.
        EXPECT_TRUE(english.FindValue(Section(caption.Window), caption.Key, value))
            << "English.lng lacks [" << Section(caption.Window) << "] \"" << caption.Key << "\" (" << caption.From << ")";
    }
    // English.lng is the program's own text: a value that differs would change it.
    for (const std::string& section : english.SectionNames()) {
        // True only when the name does not start with "WordList#". Sections such as [Language]
        // hold settings, whose values need not equal their keys.
        if (section.rfind("WordList#", 0) != 0)
            continue;
        for (const auto& [key, value] : english.SectionValues(section))
            EXPECT_EQ(value, key) << "English.lng [" << section << "]";
    }
}

TEST(LanguageFiles, EveryTranslationIsCompleteWithOneAcceleratorPerKeyInEachMenuAndPage)
{
    const ProgramCaptions program;
    const std::string englishBytes = testsupport::ReadFile(kShippedFolder + "English.lng");
    const platform::IniText english(englishBytes);
    const auto languages = ShippedLanguages();
    ASSERT_GE(languages.size(), 5u) << "English and at least four translations ship";

    for (const std::string& language : languages) {
        const std::string file = language + ".lng";
        const std::string bytes = testsupport::ReadFile(kShippedFolder + file);
        const platform::IniText translation(bytes);
        // The empty default makes a missing locale and an empty one fail alike.
        EXPECT_FALSE(translation.ReadString(std::string(kLanguageSection), kLocaleKey, "").empty())
            << file << " names no locale in [" << kLanguageSection << "]";
        // Goes through the translation's own sections, so keys that English.lng lacks are checked
        // for a value too.
        for (const std::string& section : translation.SectionNames()) {
            for (const auto& [key, value] : translation.SectionValues(section))
                EXPECT_FALSE(value.empty()) << file << " [" << section << "] \"" << key << "\" is empty";
        }
        // The raw file tells whether a key is there; this lookup tells what the program would show
        // for it.
        TextLookup lookup(kShippedFolder);
        lookup.SetLanguage(language);
        for (const std::string& section : english.SectionNames()) {
            if (section.rfind("WordList#", 0) != 0)
                continue;
            // "WordList#MainForm" becomes "MainForm", the form in which TranslateText takes its
            // window.
            const std::string window = section.substr(std::string("WordList#").size());
            for (const std::string& key : english.SectionKeys(section)) {
                std::string value;
                // Asked of the file itself, because TextLookup falls back to the English text and
                // would hide the gap. The rest is skipped, as there is no translation to judge.
                if (!translation.FindValue(section, key, value)) {
                    ADD_FAILURE() << file << " lacks [" << section << "] \"" << key << "\"";
                    continue;
                }
                // Compares presence, not the letter: a translation may choose another one, but may
                // neither lose an accelerator nor add one where English has none.
                const bool englishHasOne = Accelerator(QString::fromStdString(key)).has_value();
                EXPECT_EQ(Accelerator(QString::fromStdString(lookup.TranslateText(key, window))).has_value(),
                    englishHasOne)
                    << file << " [" << section << "] \"" << key << "\": the accelerator must stay";
            }
        }
        // The program's own English captions clash in places; a translation must not.
        if (language == "English")
            continue;
        for (const Group& group : program.Groups) {
            std::map<QChar, std::string> seen;
            // The same caption listed twice in a group would otherwise clash with itself.
            std::set<std::string> keys(group.Keys.begin(), group.Keys.end());
            for (const std::string& key : keys) {
                const QString shown = QString::fromStdString(lookup.TranslateText(key, group.Window));
                const auto letter = Accelerator(shown);
                if (!letter)
                    continue;
                // emplace keeps the first holder of a letter. With "&Datei" and then "&Drucken",
                // the second finds d taken, fresh is false and clash points to "&Datei", so the
                // message can name both.
                const auto [clash, fresh] = seen.emplace(*letter, shown.toStdString());
                EXPECT_TRUE(fresh) << file << " [" << Section(group.Window) << "] " << group.Name << ": \""
                                   << clash->second << "\" and \"" << shown.toStdString() << "\" share the accelerator";
            }
        }
    }
}

} // namespace
