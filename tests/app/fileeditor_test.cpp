// File editors: byte-exact load and save, the atomic save and its errors,
// files changed on disk, "Save changes?" through Valid, save as, and the
// edit window's title.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/editwindow.h"
#include "app/fileeditor.h"
#include "app/filesave.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The questions the editors ask, and the answers given, in order.
struct Dialogs {
    static inline std::deque<uint16_t> answers;
    static inline std::vector<int> asked;
    static inline std::string saveAsName;
    static uint16_t Answer(int dialog, void* info)
    {
        asked.push_back(dialog);
        if (dialog == edSaveAs && !saveAsName.empty())
            *static_cast<std::string*>(info) = saveAsName;
        if (answers.empty())
            return cmCancel;
        const uint16_t a = answers.front();
        answers.pop_front();
        return a;
    }
};

class FileEditors : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        char tmpl[] = "/tmp/korvane-edit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::permissions(dir, fs::perms(0755));
        Dialogs::answers.clear();
        Dialogs::asked.clear();
        Dialogs::saveAsName.clear();
        EditorDialog = Dialogs::Answer;
    }
    void TearDown() override
    {
        EditorDialog = DefaultEditorDialog;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    TFileEditor* Open(const fs::path& p)
    {
        return new TFileEditor(TRect(0, 0, 40, 10), nullptr, nullptr, nullptr, p.string());
    }
    // The names in the directory (a temporary file left behind shows).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

// Saving without privileges, so that permissions apply even to root: in a
// child process as "nobody" when the tests run as root.
int SaveUnprivileged(const std::string& path, const std::string& bytes)
{
    if (geteuid() != 0)
        return SaveFileAtomically(path, {bytes});
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(255);
        _exit(SaveFileAtomically(path, {bytes}));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Every kind of file comes back byte for byte: saved untouched, and saved
// after edits that were undone.
TEST_F(FileEditors, LoadAndSaveAreByteExact)
{
    const std::string files[] = {
        "crlf\r\nlines\r\n",
        "cr\rlines\r",
        "no final newline\nhere",
        std::string("nul\0byte\n", 9),
        "invalid \xff\xfe utf-8 \xc3\n\xe2\x82",
        "\ttabs\t\tand CJK \xe6\x89\x93\xe5\xad\x97\n",
        "combining e\xcc\x81 and a\xcc\x8a\xcc\x81\n",
        "",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        const fs::path p = dir / "f.txt";
        WriteFile(p, bytes);
        TFileEditor* e = Open(p);
        ASSERT_TRUE(e->Valid(cmValid));
        EXPECT_EQ(e->Text(), bytes);
        ASSERT_TRUE(e->SaveFile());
        EXPECT_EQ(ReadFile(p), bytes);
        TEvent k = KeyDown(kbCtrlEnd);
        e->HandleEvent(k);
        for (char16_t c : std::u16string(u"x\u00e9")) {
            TEvent t = TypedKey(c);
            e->HandleEvent(t);
        }
        TEvent enter = KeyDown(kbEnter);
        e->HandleEvent(enter);
        EXPECT_TRUE(e->Modified());
        e->Undo();
        e->Undo();
        EXPECT_FALSE(e->Modified());
        ASSERT_TRUE(e->SaveFile());
        EXPECT_EQ(ReadFile(p), bytes);
        TObject::Free(e);
    }
}

// The save replaces the file by renaming a synced temporary file over it:
// a new inode with the old permissions, nothing left behind, and a link
// saved through stays a link.
TEST_F(FileEditors, AtomicSaveKeepsPermissionsAndLinks)
{
    const fs::path p = dir / "f.txt";
    WriteFile(p, "old\n");
    chmod(p.c_str(), 0640);
    const TFileStamp before = StampOf(p);
    ASSERT_EQ(SaveFileAtomically(p, {"new ", "text\n"}), 0);
    EXPECT_EQ(ReadFile(p), "new text\n");
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(StampOf(p).Inode, before.Inode);
    EXPECT_EQ(Names(), (std::vector<std::string>{"f.txt"}));

    fs::create_symlink("f.txt", dir / "link");
    ASSERT_EQ(SaveFileAtomically((dir / "link").string(), {"via link\n"}), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadFile(p), "via link\n");

    const mode_t mask = umask(022);
    ASSERT_EQ(SaveFileAtomically((dir / "new.txt").string(), {"n"}), 0);
    umask(mask);
    ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Errors leave the original and the directory as they were.
TEST_F(FileEditors, AtomicSaveErrorsLoseNothing)
{
    const fs::path p = dir / "f.txt";
    WriteFile(p, "original\n");
    fs::create_directory(dir / "sub");
    EXPECT_EQ(SaveFileAtomically((dir / "sub").string(), {"x"}), EISDIR);
    EXPECT_EQ(SaveFileAtomically((dir / "missing" / "f").string(), {"x"}), ENOENT);

    // A file that may not be written, and one in a directory that may not be.
    chmod(p.c_str(), 0444);
    EXPECT_EQ(SaveUnprivileged(p.string(), "x"), EACCES);
    chmod(p.c_str(), 0666);
    chmod(dir.c_str(), 0555);
    EXPECT_EQ(SaveUnprivileged(p.string(), "x"), EACCES);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(ReadFile(p), "original\n");

    // A full disk, as a file size limit gives it: the write fails midway.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const int full = SaveFileAtomically(p.string(), {std::string(100000, 'y')});
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full, EFBIG);
    EXPECT_EQ(ReadFile(p), "original\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"f.txt", "sub"}));
}

// A failed save shows the error and keeps the text and its modified state.
TEST_F(FileEditors, FailedSaveTellsAndKeepsTheText)
{
    const fs::path p = dir / "f.txt";
    WriteFile(p, "abc");
    TFileEditor* e = Open(p);
    e->InsertText("x");
    fs::remove(p);
    fs::create_directory(p); // a directory in the way
    EXPECT_FALSE(e->Save());
    EXPECT_EQ(Dialogs::asked, (std::vector<int>{edWriteError}));
    EXPECT_TRUE(e->Modified());
    EXPECT_EQ(e->Text(), "xabc");
    TObject::Free(e);
}

// A file changed on disk since it was loaded is overwritten only when the
// user says so.
TEST_F(FileEditors, ChangedOnDiskIsNotOverwrittenWithoutAsking)
{
    const fs::path p = dir / "f.txt";
    WriteFile(p, "one\n");
    TFileEditor* e = Open(p);
    e->InsertText("mine ");
    WriteFile(p, "theirs, longer\n");
    Dialogs::answers = {cmNo};
    EXPECT_FALSE(e->Save());
    EXPECT_EQ(ReadFile(p), "theirs, longer\n");
    Dialogs::answers = {cmYes};
    EXPECT_TRUE(e->Save());
    EXPECT_EQ(ReadFile(p), "mine one\n");
    EXPECT_EQ(Dialogs::asked, (std::vector<int>{edChangedOnDisk, edChangedOnDisk}));
    // Saved: the stamp is the new file's, so the next save asks nothing.
    e->InsertText("!");
    EXPECT_TRUE(e->Save());
    EXPECT_EQ(Dialogs::asked.size(), 2u);
    TObject::Free(e);
}

// Closing or quitting a modified editor asks "Save changes?": Cancel keeps
// it, No lets it go, Yes saves first (and a failed save keeps it).
TEST_F(FileEditors, ValidAsksToSaveChanges)
{
    const fs::path p = dir / "f.txt";
    WriteFile(p, "abc");
    TFileEditor* e = Open(p);
    EXPECT_TRUE(e->Valid(cmClose)); // unmodified: nothing to ask
    e->InsertText("x");
    const struct {
        uint16_t answer;
        bool valid;
        std::string onDisk;
    } cases[] = {{cmCancel, false, "abc"}, {cmNo, true, "abc"}, {cmYes, true, "xabc"}};
    for (const auto& c : cases) {
        Dialogs::answers = {c.answer};
        EXPECT_EQ(e->Valid(cmQuit), c.valid) << c.answer;
        EXPECT_EQ(ReadFile(p), c.onDisk);
    }
    EXPECT_FALSE(e->Modified());
    e->InsertText("y");
    fs::permissions(p, fs::perms::none);
    fs::remove(p);
    fs::create_directory(p);
    Dialogs::answers = {cmYes};
    EXPECT_FALSE(e->Valid(cmClose));
    TObject::Free(e);
}

// A missing file is a new one; an untitled text asks for a name; the
// window's title follows the name.
TEST_F(FileEditors, NewFilesSaveAsAndTheTitle)
{
    ViewScene scene(60, 20);
    TEditWindow* w = scene.Add(new TEditWindow(TRect(0, 0, 50, 15), "", 1));
    EXPECT_EQ(w->Title, u"Untitled");
    w->Editor->InsertText("hello\n");
    Dialogs::saveAsName = (dir / "named.txt").string();
    Dialogs::answers = {cmOK};
    EXPECT_TRUE(w->Editor->Save());
    EXPECT_EQ(ReadFile(dir / "named.txt"), "hello\n");
    EXPECT_EQ(w->Title, DecodeBytes((dir / "named.txt").string()));
    EXPECT_EQ(Dialogs::asked, (std::vector<int>{edSaveAs}));

    TFileEditor* e = Open(dir / "fresh.txt");
    EXPECT_TRUE(e->Valid(cmValid));
    EXPECT_EQ(e->Text(), "");
    e->InsertText("new");
    EXPECT_TRUE(e->Save());
    EXPECT_EQ(ReadFile(dir / "fresh.txt"), "new");
    TObject::Free(e);

    // A cancelled save as changes nothing; a failed one keeps the old name.
    WriteFile(dir / "other.txt", "keep");
    Dialogs::saveAsName = (dir / "other.txt").string();
    Dialogs::answers = {cmCancel};
    EXPECT_FALSE(w->Editor->SaveAs());
    EXPECT_EQ(ReadFile(dir / "other.txt"), "keep");
    fs::create_directory(dir / "sub");
    Dialogs::saveAsName = (dir / "sub").string();
    Dialogs::answers = {cmOK, cmOK};
    EXPECT_FALSE(w->Editor->SaveAs());
    EXPECT_EQ(w->Editor->FileName, (dir / "named.txt").string());
    EXPECT_EQ(w->Title, DecodeBytes((dir / "named.txt").string()));
}
