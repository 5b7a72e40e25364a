/*
 * Pins down how INI text is read, changed and protected, mostly by comparing whole files byte for
 * byte. The read cases go through a file, a parsed table and a section listing, which must all
 * agree. The write tests check that untouched lines survive and that a refused or interrupted
 * write leaves the old bytes in place. The last groups deal with batches, which must take effect
 * as a whole, and with threads and processes sharing one file.
 */
#include "platform/ini/IniFile.h"

#include "tests/support/Privileges.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::IniFile;
using platform::IniWriteError;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The cases that start without a file need this folder to hold no Settings.ini left by an earlier
// one.
std::string IniPath()
{
    return testsupport::MakeFolder("ini") + "Settings.ini";
}

// One read and its expected answer. A null file means that none exists on disk. The texts are C
// strings and cannot carry a NUL byte, so ANulEndsAValue builds its text with an explicit length
// instead.
struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
};

// Lets GoogleTest print the case name in a failure message instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsTheWindowsRules)
{
    const auto& c = GetParam();
    const std::string path = IniPath();
    if (c.file != nullptr)
        WriteFile(path, c.file);
    EXPECT_EQ(IniFile(path).ReadString(c.section, c.key, c.def), c.expected);
}

// A missing file is passed as empty text here: both must lead to the default.
TEST_P(IniRead, AParsedTableReadsTheSame)
{
    const auto& c = GetParam();
    EXPECT_EQ(platform::IniTable(c.file != nullptr ? c.file : "").ReadString(c.section, c.key, c.def), c.expected);
}

// Lists the section and then looks up each listed key on its own. With k=1 followed by k=2, an
// entry holding 2 would differ from the single lookup, which takes the first. Where the section
// does not exist, both key lists must be empty.
TEST_P(IniRead, SectionValuesAgreeWithSingleReads)
{
    const auto& c = GetParam();
    const platform::IniText text(c.file != nullptr ? c.file : "");
    const auto values = text.SectionValues(c.section);
    std::vector<std::string> keys;
    for (const auto& [key, value] : values) {
        keys.push_back(key);
        std::string single;
        EXPECT_TRUE(text.FindValue(c.section, key, single));
        EXPECT_EQ(value, single) << key;
    }
    EXPECT_EQ(keys, text.SectionKeys(c.section));
}

const std::string kLongValue(3000, 'v');
const std::string kLongFile = "[S]\r\nk=" + kLongValue + "\r\n";

// Names and values lose outer blanks, then a value loses one matching pair of quotes. The default
// is treated alike, except that its leading blanks stay. A line starting with [ but lacking ] is
// an ordinary line, so "[k=v3" is key "[k" with value "v3". Only the first section of a name
// counts: a key found just in the second [O] gives the default. TestCaseName turns the names into
// test names, which GoogleTest wants distinct, so two cases must not share a name.
INSTANTIATE_TEST_SUITE_P(Cases, IniRead, testing::Values(
    ReadCase{"plain", "[Options]\r\nInterval=600\r\n", "Options", "Interval", "x", "600"},
    ReadCase{"section case and blanks", "[ options ]\r\nInterval=5\r\n", "OPTIONS", "Interval", "", "5"},
    ReadCase{"key case", "[Options]\r\nGreyscale=1\r\n", "Options", "GreyScale", "", "1"},
    ReadCase{"blanks and tabs around", "[O]\r\n \t key \t=  a b \t\r\n", "O", "key", "", "a b"},
    ReadCase{"double quotes removed", "[O]\r\nk=\" a b \"\r\n", "O", "k", "", " a b "},
    ReadCase{"single quotes removed", "[O]\r\nk='x'\r\n", "O", "k", "", "x"},
    ReadCase{"unmatched quotes kept", "[O]\r\nk=\"x'\r\n", "O", "k", "", "\"x'"},
    ReadCase{"missing key gives default less trailing blanks", "[O]\r\n", "O", "k", "C&lose   ", "C&lose"},
    ReadCase{"default keeps leading blanks", "", "O", "k", "  a", "  a"},
    ReadCase{"default loses quotes", "", "O", "k", "\"q\"", "q"},
    ReadCase{"empty value is empty", "[O]\r\nk=\r\n", "O", "k", "default", ""},
    ReadCase{"line without = is no key", "[O]\r\nk\r\n", "O", "k", "d", "d"},
    ReadCase{"first key wins", "[O]\r\nk=1\r\nk=2\r\n", "O", "k", "", "1"},
    ReadCase{"first key wins whatever its case", "[O]\r\nKey=1\r\nkEY=2\r\n", "O", "KEY", "", "1"},
    ReadCase{"first section wins", "[O]\r\n[P]\r\nk=2\r\n[O]\r\nk=1\r\n", "O", "k", "d", "d"},
    ReadCase{"LF file", "[O]\nk=lf\n", "O", "k", "", "lf"},
    ReadCase{"CR file", "[O]\rk=cr\r", "O", "k", "", "cr"},
    ReadCase{"no final line end", "[O]\r\nk=last", "O", "k", "", "last"},
    ReadCase{"key before any section", "k=1\r\n[O]\r\n", "O", "k", "d", "d"},
    ReadCase{"value holds =", "[O]\r\nk=a=b\r\n", "O", "k", "", "a=b"},
    ReadCase{"missing file", nullptr, "O", "k", "d", "d"},
    ReadCase{"[ without ] opens no section", "[O]\r\n[Open\r\nk=1\r\n", "O", "k", "d", "1"},
    ReadCase{"[ without ] is no section of its own", "[Open\r\nk=1\r\n", "Open", "k", "d", "d"},
    ReadCase{"[ without ] may be a key", "[O]\r\n[k=v3\r\nk2=x\r\n", "O", "[k", "d", "v3"},
    ReadCase{"header runs to the last ]", "[x]y]\r\nk=1\r\n", "x]y", "k", "d", "1"},
    ReadCase{"text after the last ] is ignored", "[x] junk\r\nk=1\r\n", "x", "k", "d", "1"},
    ReadCase{"section argument trimmed", "[O]\r\nk=1\r\n", " O\t", "k", "d", "1"},
    ReadCase{"key argument trimmed", "[O]\r\nk=1\r\n", "O", "\t k ", "d", "1"}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

// The stored value has 3000 characters and only the returned string is shortened, in the same way
// for a file and for a parsed table.
TEST(IniFile, ValuesAreCutAt2047Characters)
{
    const std::string path = IniPath();
    WriteFile(path, kLongFile);
    EXPECT_EQ(IniFile(path).ReadString("S", "k", ""), kLongValue.substr(0, 2047));
    EXPECT_EQ(platform::IniTable(kLongFile).ReadString("S", "k", ""), kLongValue.substr(0, 2047));
}

TEST(IniFile, ANulEndsAValue)
{
    const std::string path = IniPath();
    // The length 23 carries the text past its NUL bytes; without it the string would end after
    // "k=ab ". The expected "ab" has no trailing blank, so the cut at the NUL has to come before
    // the trimming.
    WriteFile(path, std::string("[O]\r\nk=ab \0cd\r\nn=42\0x\r\n", 23));
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadString("O", "k", "d"), "ab");
    EXPECT_EQ(ini.ReadInteger("O", "n", 7), 42);
    EXPECT_EQ(platform::IniTable(ReadFile(path)).ReadString("O", "k", "d"), "ab");

    IniFile(path).WriteString("O", "w", std::string("one\0two", 7));
    // This handle was made before the write and must still find the new value, so it cannot answer
    // from text it read earlier.
    EXPECT_EQ(ini.ReadString("O", "w", "d"), "one");
}

struct IntCase {
    const char* stored;
    int def;
    int expected;
};

TEST(IniFile, ReadIntegerAndBool)
{
    // The whole value must be a number, decimal or hexadecimal after 0x; "12abc", "12 3" and "1e3"
    // give the default. Hexadecimal fills all 32 bits, so 0xFFFFFFFF is -1, while a decimal too
    // big for an int gives the default. The blanks of " 5 " do no harm, as they are trimmed from
    // any value. The default 7 is not the number written in any of these texts, so it cannot be
    // mistaken for a parsed result.
    const IntCase cases[] = {{"42", 7, 42}, {"-3", 7, -3}, {"0x1F", 7, 31}, {"0XfF", 7, 255}, {"0xFFFFFFFF", 7, -1},
        {"yes", 7, 7}, {"12abc", 7, 7}, {"", 7, 7}, {"99999999999", 7, 7}, {"0x", 7, 7}, {"2147483647", 0, 2147483647},
        {"12 3", 7, 7}, {"1e3", 7, 7}, {"0x1G", 7, 7}, {" 5 ", 7, 5}};
    const std::string path = IniPath();
    for (const auto& c : cases) {
        WriteFile(path, std::string("[O]\r\nk=") + c.stored + "\r\n");
        EXPECT_EQ(IniFile(path).ReadInteger("O", "k", c.def), c.expected) << c.stored;
    }
    WriteFile(path, "[O]\r\ntwo=2\r\nzero=0\r\nword=yes\r\n");
    IniFile ini(path);
    // Any number but zero is true. The numbers are read with the opposite default, so the answer
    // can only come from the file; the word is read with both defaults and must follow each.
    EXPECT_TRUE(ini.ReadBool("O", "two", false));
    EXPECT_FALSE(ini.ReadBool("O", "zero", true));
    EXPECT_TRUE(ini.ReadBool("O", "word", true));
    EXPECT_FALSE(ini.ReadBool("O", "word", false));
    EXPECT_TRUE(ini.ReadBool("O", "absent", true));
}

// One write, with the complete file before and after it.
struct WriteCase {
    const char* name;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const auto& c = GetParam();
    const std::string path = IniPath();
    if (c.before != nullptr)
        WriteFile(path, c.before);
    IniFile(path).WriteString(c.section, c.key, c.value);
    // The whole file is compared, so a changed comment, blank line or line end fails the case too.
    EXPECT_EQ(ReadFile(path), c.after);
}

// A replaced line keeps the name as stored: writing "A" over "a=1" gives "a=9". A new key goes
// after the last line of its section that is not blank, and a new section to the end of the file.
// Added lines take over the line end already in use, CRLF in a new file, and a last line without
// one is completed first: "[O]\r\na=1" becomes "[O]\r\na=1\r\nb=2\r\n". With duplicates the first
// one changes, which is also the one that reads return.
INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, testing::Values(
    WriteCase{"new file", nullptr, "StartUp", "Value", "1", "[StartUp]\r\nValue=1\r\n"},
    WriteCase{"replace in place", "; c\r\n[O]\r\na=1\r\nb=2\r\n", "o", "A", "9", "; c\r\n[O]\r\na=9\r\nb=2\r\n"},
    WriteCase{"append to section before blank line", "[O]\r\na=1\r\n\r\n[P]\r\nx=1\r\n", "O", "b", "2",
        "[O]\r\na=1\r\nb=2\r\n\r\n[P]\r\nx=1\r\n"},
    WriteCase{"new section at end", "[O]\r\na=1\r\n", "P", "b", "2", "[O]\r\na=1\r\n[P]\r\nb=2\r\n"},
    WriteCase{"keeps LF line ends", "[O]\na=1\n", "O", "b", "2", "[O]\na=1\nb=2\n"},
    WriteCase{"keeps unknown lines", "junk\r\n[O]\r\nnot a key\r\n# note\r\n", "O", "k", "v",
        "junk\r\n[O]\r\nnot a key\r\n# note\r\nk=v\r\n"},
    WriteCase{"file without final line end", "[O]\r\na=1", "O", "b", "2", "[O]\r\na=1\r\nb=2\r\n"},
    WriteCase{"only the first duplicate changes", "[O]\r\nk=1\r\nk=2\r\n", "O", "k", "3", "[O]\r\nk=3\r\nk=2\r\n"},
    WriteCase{"trimmed arguments find what is there", "[O]\r\nk=1\r\n", " O ", " k\t", "2", "[O]\r\nk=2\r\n"},
    WriteCase{"trimmed arguments make new names", nullptr, " S ", " k ", "1", "[S]\r\nk=1\r\n"},
    WriteCase{"[ without ] opens no section", "[O]\r\n[Open\r\n", "Open", "k", "1", "[O]\r\n[Open\r\n[Open]\r\nk=1\r\n"}),
    [](const auto& info) { return testsupport::TestCaseName(info.param.name); });

TEST(IniFile, TwoHandlesSeeEachOthersWrites)
{
    const std::string path = IniPath();
    IniFile first(path);
    IniFile second(path);
    first.WriteInteger("StartUp", "Value", 1);
    EXPECT_EQ(second.ReadInteger("Startup", "value", 0), 1);
    second.WriteBool("StartUp", "ClosedCorrectly", true);
    // Must start from the file as the second handle left it. Writing back text remembered from the
    // first write would drop ClosedCorrectly.
    first.WriteInteger("StartUp", "Value", 0);
    EXPECT_EQ(ReadFile(path), "[StartUp]\r\nValue=0\r\nClosedCorrectly=1\r\n");
}

TEST(IniFile, WriteIntoReadOnlyFolderRaisesTheWriteError)
{
    const std::string folder = testsupport::MakeFolder("readonly");
    const std::string path = folder + "Startup.ini";
    WriteFile(path, "[StartUp]\r\nValue=0\r\n");
    ::chmod(folder.c_str(), 0555);
    // Root may write into a 0555 folder regardless, so the permissions have to be enforced from
    // here to the end of the test.
    testsupport::ScopedFilePermissionsEnforced enforced;
    // Single writes and batches must fail with the same error. The batch would remove the key if
    // it went through, so a success could not pass unnoticed.
    const std::function<void(IniFile&)> writes[] = {
        [](IniFile& ini) { ini.WriteInteger("StartUp", "Value", 1); },
        [](IniFile& ini) { ini.Write(platform::IniBatch().WriteInteger("StartUp", "Value", 1).DeleteKey("StartUp", "Value")); },
    };
    for (const auto& write : writes) {
        try {
            IniFile ini(path);
            write(ini);
            // ADD_FAILURE does not leave the test, so the file is still compared below.
            ADD_FAILURE() << "write succeeded";
        } catch (const IniWriteError& e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
        }
        EXPECT_EQ(ReadFile(path), "[StartUp]\r\nValue=0\r\n");
    }
}

TEST(IniFile, AWriteProtectedFileIsNeverReplaced)
{
    // The folder stays writable: only the file's own permission stops the
    // rename over it. No write bit for anyone stops root as well; a file
    // only others may write stops its owner.
    const struct {
        // The permission bits of the file, whether they are enforced against root, and whether the
        // write must go through. With 0466 the owner may only read: the owner's bits decide for
        // the owner, even though everyone else may write.
        mode_t mode;
        bool enforced;
        bool replaced;
    } rows[] = {
        {0444, false, false},
        {0444, true, false},
        {0400, false, false},
        {0644, true, true},
        {0466, true, false},
        {0666, false, true},
    };
    for (const auto& r : rows) {
        // The mode appears in decimal in messages: 0444 shows as 292.
        SCOPED_TRACE(std::to_string(r.mode) + (r.enforced ? " enforced" : ""));
        const std::string path = IniPath();
        WriteFile(path, "[StartUp]\r\nValue=0\r\n");
        ::chmod(path.c_str(), r.mode);
        // The optional lets a row go without enforcement, and lets reset() end it before the file
        // is read back.
        std::optional<testsupport::ScopedFilePermissionsEnforced> enforced;
        if (r.enforced)
            enforced.emplace();
        try {
            IniFile(path).WriteInteger("StartUp", "Value", 1);
            EXPECT_TRUE(r.replaced) << "replaced";
        } catch (const IniWriteError& e) {
            EXPECT_FALSE(r.replaced) << e.what();
            EXPECT_STREQ(e.what(), ("Unable to write to " + path).c_str());
        }
        enforced.reset();
        EXPECT_EQ(IniFile(path).ReadInteger("StartUp", "Value", -1), r.replaced ? 1 : 0);
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The mask drops the file type bits. A file renamed over the old one brings its own mode,
        // so the rows that are replaced check that the old mode was carried over.
        EXPECT_EQ(st.st_mode & 07777, r.mode) << "the file keeps its permission";
    }
}

TEST(IniFile, WriteIntoMissingFolderRaisesTheWriteError)
{
    const std::string path = testsupport::TestRoot() + "/nowhere/Settings.ini";
    EXPECT_THROW(IniFile(path).WriteBool("Options", "ShowTray", true), IniWriteError);
    // Reading from the missing folder must not throw: it gives the default, like any missing file.
    EXPECT_EQ(IniFile(path).ReadString("Options", "ShowTray", "d"), "d");
}

TEST(IniFile, LineBreaksAndHeadersCannotBeInjected)
{
    const std::string path = IniPath();
    WriteFile(path, "[O]\r\na=1\r\n");
    IniFile ini(path);
    // Written as it stands, this value would end its line and open a section Evil with a key b.
    EXPECT_THROW(ini.WriteString("O", "k", "x\r\n[Evil]\r\nb=2"), IniWriteError);
    EXPECT_THROW(ini.WriteString("O", "k", "x\nb=2"), IniWriteError);
    // The line "k=v=x" would read back as key k with value "v=x", not as the key that was asked
    // for.
    EXPECT_THROW(ini.WriteString("O", "k=v", "x"), IniWriteError);
    EXPECT_THROW(ini.WriteString("O]x", "k", "x"), IniWriteError);
    // The line "[P]=x" would read back as the header of section P, since text after the last ] is
    // ignored.
    EXPECT_THROW(ini.WriteString("O", "[P]", "x"), IniWriteError);
    EXPECT_EQ(ReadFile(path), "[O]\r\na=1\r\n");
}

TEST(IniFile, InterruptedWriteLeavesTheFileWhole)
{
    // A writer stopped half-way through writing the new text (here by a file
    // size limit below the new size, which kills it with SIGXFSZ every time)
    // leaves the real file as it was; the next write goes through.
    const std::string path = IniPath();
    const std::string original = "[O]\r\na=1\r\n";
    WriteFile(path, original);
    const pid_t child = ::fork();
    if (child == 0) {
        // SIGXFSZ dumps core by default; a limit of zero keeps the child from leaving a core file.
        const rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // The new text holds 4096 characters, so writing it must cross 512 bytes. The limits are
        // set in the child alone and do not touch the test process, which writes again below.
        const rlimit limit {512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child leaves by _exit on both ways out, so that it never returns into the test
        // runner it was forked from. Either exit means the signal did not come, which the parent
        // reports.
        try {
            IniFile(path).WriteString("O", "a", std::string(4096, 'v'));
        } catch (const IniWriteError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not stopped half-way";
    EXPECT_EQ(ReadFile(path), original);
    // Whatever the killed writer left behind, a lock or a partly written file, must not stop this
    // write.
    IniFile(path).WriteInteger("O", "b", 2);
    EXPECT_EQ(ReadFile(path), original + "b=2\r\n");
}

TEST(IniFile, ABatchGivesTheBytesOfTheSameWritesOneByOne)
{
    const std::string before = "; kept\n[O]\na=1\nodd line\nb=2\n\n[P]\nx=1\n";
    // The parameter is generic so that the very same edits run on an IniBatch and on an IniFile.
    const auto edit = [](auto& target) {
        target.WriteString("o", "A", "9");      // in place, name as stored
        target.WriteInteger("O", "c", 3);       // appended before the blank line
        target.DeleteKey("O", "b");
        target.WriteBool("New", "k", true);     // new section at the end
        target.WriteString("New", "k", "last"); // a later edit sees an earlier one
        // Written and deleted again under another case: [P] must end up exactly as it began.
        target.WriteString("P", "gone", "1");
        target.DeleteKey("p", "GONE");
    };
    const std::string batched = IniPath();
    WriteFile(batched, before);
    platform::IniBatch batch;
    edit(batch);
    IniFile(batched).Write(batch);
    EXPECT_EQ(ReadFile(batched), "; kept\n[O]\na=9\nodd line\nc=3\n\n[P]\nx=1\n[New]\nk=last\n");

    // A second folder keeps the batch's file intact for the comparison at the end.
    const std::string single = testsupport::MakeFolder("single") + "Settings.ini";
    WriteFile(single, before);
    IniFile file(single);
    edit(file);
    EXPECT_EQ(ReadFile(single), ReadFile(batched));
}

TEST(IniFile, ABatchWithOneBadEditWritesNothing)
{
    const std::string path = IniPath();
    WriteFile(path, "[O]\r\na=1\r\n");
    IniFile ini(path);
    // The first edit is valid by itself; a=1 below shows that it is dropped together with the bad
    // one. The expression covers both building the batch and writing it, so the error may come
    // from either.
    EXPECT_THROW(ini.Write(platform::IniBatch().WriteInteger("O", "a", 2).WriteString("O", "k", "x\n[Evil]")),
        IniWriteError);
    EXPECT_EQ(ReadFile(path), "[O]\r\na=1\r\n");
}

TEST(IniFile, AReaderSeesAllOfABatchOrNoneOfIt)
{
    // Every batch sets all keys to one number; a reader racing the writer
    // must never find two numbers in one read.
    const std::string path = IniPath();
    constexpr int kKeys = 20;
    constexpr int kBatches = 200;
    const auto batchOf = [](int round) {
        platform::IniBatch batch;
        for (int k = 0; k < kKeys; ++k)
            batch.WriteInteger("S", "k" + std::to_string(k), round);
        return batch;
    };
    // The first batch is in place before the reader starts, so a read without any value is as
    // wrong as a mixed one.
    IniFile(path).Write(batchOf(0), platform::Durability::Unsynced);
    std::atomic<bool> done {false};
    int mixed = 0;
    int reads = 0;
    std::thread reader([&] {
        while (!done) {
            std::string bytes;
            // All values come from one read of the file. Fetching the keys one by one could meet
            // two batches without either being torn.
            platform::ReadWholeFile(path, bytes);
            std::set<std::string> values;
            for (const auto& [key, value] : platform::IniText(bytes).SectionValues("S"))
                values.insert(value);
            // Adds 1 for a read that found several numbers or none.
            mixed += values.size() > 1 || values.empty();
            ++reads;
        }
    });
    for (int round = 1; round <= kBatches; ++round)
        IniFile(path).Write(batchOf(round), platform::Durability::Unsynced);
    // The reader stops only once this is set, after the last batch. The two counters are plain
    // ints, which is sound because the reader alone touches them until join() returns.
    done = true;
    reader.join();
    // Without a single read the check for mixed ones would pass while proving nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(IniFile(path).ReadInteger("S", "k0", 0), kBatches);
}

TEST(IniFile, ConcurrentWritersLoseNoKeys)
{
    const std::string path = IniPath();
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        // Writers are processes, not threads, so a lock held in memory would not keep them apart.
        // Each has its own section, but all change the same file: a writer starting from outdated
        // text would wipe out keys of the others. The file does not exist at first, so they also
        // compete to create it.
        children[w] = ::fork();
        if (children[w] == 0) {
            IniFile ini(path);
            for (int k = 0; k < kKeys; ++k)
                ini.WriteInteger("W" + std::to_string(w), "k" + std::to_string(k), k);
            ::_exit(0);
        }
    }
    // Every writer must have ended before the keys are counted.
    for (pid_t c : children)
        ::waitpid(c, nullptr, 0);
    IniFile ini(path);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(ini.ReadSection("W" + std::to_string(w)).size(), static_cast<std::size_t>(kKeys));
}

TEST(IniFile, DeleteKey)
{
    const std::string path = IniPath();
    WriteFile(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    IniFile ini(path);
    // Section and key are found whatever their case, and the line goes together with its line end.
    ini.DeleteKey("a", "X");
    EXPECT_EQ(ReadFile(path), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    EXPECT_TRUE(ini.SectionExists("A"));
    EXPECT_TRUE(ini.ValueExists("b", "Z"));
}

} // namespace
