/*
 * Checks text lookup against real .lng files that each test writes into a System folder. A test
 * sets the language on one TextLookup, asks for a text in a window's section and compares the
 * answer; where no translation is found, the English text comes back without its trailing blanks.
 * Caching is checked from outside: OpenCounter asks the kernel how often a file in the folder was
 * opened, so an answer given from memory differs from a fresh read. A counter also sees the test's
 * own writes, so it is created after them or emptied before the lookup that is measured.
 */
#include "main/logic/TextLookup.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the files opened in a folder, as the kernel reports them.
class OpenCounter {
public:
    // IN_NONBLOCK lets Take() end: with no event left, read() fails at once instead of waiting for
    // the next open.
    explicit OpenCounter(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Only opens are watched, so setting times or deleting a file adds nothing to the count. A
        // failed watch returns -1. The check is an EXPECT because a fatal assertion cannot be used
        // in a constructor.
        EXPECT_GE(::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN), 0);
    }
    // Closing the inotify descriptor also ends its watch.
    ~OpenCounter() { ::close(m_fd); }
    // A copy would close the same descriptor a second time, so copying is ruled out.
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // Opens of files in the folder since the last call. The kernel merges an
    // event into an identical one still unread, so call it after each step.
    int Take()
    {
        int opens = 0;
        // The raw bytes are read in place as inotify_event, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        // One read can deliver several events, and more may wait than fit the buffer. The loop
        // goes on until read() reports an empty queue with -1.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // An event about the folder itself carries no name and has len 0, so it adds
                // nothing; a file in the folder adds 1.
                opens += event->len > 0;
                // Events vary in size. The name follows the fixed part, and len covers it with its
                // padding, so this step lands on the next event.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int m_fd;
};

// The rows share one TextLookup, so a change of language must not leave words of the previous one
// behind. The file holds "of" only in the PrefForm section, which makes a lookup that ignores the
// window visible.
TEST(TranslateText, LooksUpTheCurrentLanguageFile)
{
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "Deutsch.lng",
        "[WordList#MainForm]\r\n"
        "sec = Sek \r\n"
        "vistrello - cycling...=Vistrello - Wechsel...\r\n"
        "&Add=\r\n"
        "[WordList#PrefForm]\r\n"
        "of=von\r\n");
    TextLookup lookup(system);
    const struct {
        const char* language;
        const char* english;
        std::string_view window;
        const char* expected;
    } cases[] = {
        {"Deutsch", "sec", kMainForm, "Sek"},                                       // blanks trimmed
        {"Deutsch", "Vistrello - Cycling...", kMainForm, "Vistrello - Wechsel..."}, // key in other case
        {"Deutsch", "&Add", kMainForm, "&Add"},                                     // empty value
        {"Deutsch", "of", kMainForm, "of"},                                         // other window's section
        {"Deutsch", "of", kPrefForm, "von"},
        {"Deutsch", "C&lose      ", kMainForm, "C&lose"},                           // missing key loses trailing blanks
        {"Klingon", "sec", kMainForm, "sec"},                                       // missing file
        {"", "Preview", kPreviewForm, "Preview"},                                   // no language yet
    };
    for (const auto& c : cases) {
        lookup.SetLanguage(c.language);
        EXPECT_EQ(lookup.TranslateText(c.english, c.window), c.expected) << c.language << " / " << c.english;
    }
}

// Language files written on Windows hold the writer's 8-bit code page.
TEST(TranslateText, AValueThatIsNotUtf8IsReadAsWindows1252)
{
    // The encoding is decided value by value: the same file holds Windows-1252 bytes and a valid
    // UTF-8 value, and both must come out right.
    const std::string system = testsupport::MakeFolder("System");
    testsupport::WriteFile(system + "Deutsch.lng",
        "[Language]\r\nLocale=de\r\n"
        "[WordList#MainForm]\r\n"
        "&Delete selected=Auswahl l\xF6schen\r\n"              // Windows-1252 umlaut
        "sec=\x80 \x93Sek.\x94 \x81\r\n"                       // euro, curly quotes, an unassigned byte
        "Filename=Dateiname \xC3\xBC\r\n"                       // already UTF-8: kept
        "Path=\xC3\r\n");                                          // a cut UTF-8 sequence is no UTF-8
    TextLookup lookup(system);
    lookup.SetLanguage("Deutsch");
    EXPECT_EQ(lookup.TranslateText("&Delete selected", kMainForm), "Auswahl l\u00F6schen");
    // 0x80 becomes the euro sign and 0x93 and 0x94 the curly quotes. 0x81 has no character in the
    // code page and passes through as U+0081.
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "\u20AC \u201CSek.\u201D \u0081");
    EXPECT_EQ(lookup.TranslateText("Filename", kMainForm), "Dateiname \u00FC");
    // 0xC3 starts a two-byte sequence, but the line ends after it. As Windows-1252 the single byte
    // is U+00C3.
    EXPECT_EQ(lookup.TranslateText("Path", kMainForm), "\u00C3");
    EXPECT_EQ(lookup.Locale(), "de");
    // Dropping the language must drop the locale that was read with it.
    lookup.SetLanguage("");
    EXPECT_EQ(lookup.Locale(), "");
}

// A lookup that found no file must not hold on to that result: once the file appears, the next
// call uses it without another SetLanguage.
TEST(TranslateText, ReadsTheFileAfreshOnEveryCall)
{
    const std::string system = testsupport::MakeFolder("System");
    TextLookup lookup(system);
    lookup.SetLanguage("Deutsch");
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    testsupport::WriteFile(system + "Deutsch.lng", "[WordList#MainForm]\r\nsec=Sek\r\n");
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sek");
}

TEST(TranslateText, OpensTheFileAgainOnlyWhenItChanged)
{
    const std::string system = testsupport::MakeFolder("System");
    const std::string file = system + "Deutsch.lng";
    testsupport::WriteFile(file, "[WordList#MainForm]\r\nsec=Sek\r\n");
    TextLookup lookup(system);
    lookup.SetLanguage("Deutsch");
    // Created after the file is written and the language set, so the one open expected below has
    // to come from the first TranslateText.
    OpenCounter opens(system);
    int opened = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sek");
        // Taken inside the loop, because ten unread opens could merge and pass for the single one
        // expected.
        opened += opens.Take();
    }
    EXPECT_EQ(opened, 1);

    // The new value is longer, so the file's size changes even if both writes get the same time
    // stamp.
    testsupport::WriteFile(file, "[WordList#MainForm]\r\nsec=Sekunden\r\n");
    // Drops the open caused by WriteFile itself, leaving just the lookup to be counted.
    opens.Take();
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sekunden");
    EXPECT_EQ(opens.Take(), 1);

    // The same size, written a second later.
    testsupport::WriteFile(file, "[WordList#MainForm]\r\nsec=Sekundes\r\n");
    // "Sekunden" and "Sekundes" have the same length, so only the modification time can give this
    // change away. It is moved on by a full second, which keeps the test independent of how fine
    // the file system's time stamps are.
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // utimensat takes the access time first, which stays as it was, and the modification time
    // second.
    const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sekundes");

    ::unlink(file.c_str());
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    // Clears what the rewrite and the lookups since have left, so the last count covers one lookup
    // of a file known to be missing.
    opens.Take();
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    EXPECT_EQ(opens.Take(), 0) << "a missing file is not tried again until it appears";
}

TEST(TranslateText, AFileLargerThanAnyTranslationIsNotRead)
{
    const std::string system = testsupport::MakeFolder("System");
    const std::string file = system + "Deutsch.lng";
    std::string bytes = "[WordList#MainForm]\r\nsec=Sek\r\n";
    // The filler brings the file to exactly kMaxLanguageFileSize bytes, which is still accepted.
    // It follows the entry's line end, so it does not become part of the value.
    testsupport::WriteFile(file, bytes + std::string(kMaxLanguageFileSize - bytes.size(), ';'));
    TextLookup lookup(system);
    lookup.SetLanguage("Deutsch");
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "Sek") << "at the limit";

    // One byte more: English, and the file is not even opened.
    testsupport::WriteFile(file, bytes + std::string(kMaxLanguageFileSize - bytes.size() + 1, ';'));
    OpenCounter opens(system);
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    // No open at all means the size was judged before opening the file.
    EXPECT_EQ(opens.Take(), 0);
}

TEST(TranslateText, WithoutALanguageNoFileIsRead)
{
    const std::string system = testsupport::MakeFolder("System");
    // What an empty language name would point at.
    testsupport::WriteFile(system + ".lng", "[WordList#MainForm]\r\nsec=Sek\r\n");
    // No language is set here. A lookup that still joined the folder, the empty name and ".lng"
    // would find the file above and answer "Sek".
    TextLookup lookup(system);
    OpenCounter opens(system);
    EXPECT_EQ(lookup.TranslateText("sec", kMainForm), "sec");
    EXPECT_EQ(opens.Take(), 0);
    // Trailing blanks go even when no file takes part in the lookup.
    EXPECT_EQ(lookup.TranslateText("C&lose   ", kMainForm), "C&lose");
    EXPECT_EQ(opens.Take(), 0);
}

} // namespace
