/*
 * Unit tests for Folder and for the free functions addFileTo and moveFileTo. They cover ordering
 * by FolderComparator, name clashes, renaming, compression, read-only disks, detaching, pre-order
 * listings and deep copies, followed by parameterized tables for adding and moving files. Reports
 * from a disk are captured through a ChangeLog or the disk's change callback and compared as
 * description strings. Folders only report to a disk once they hang below its root; free-standing
 * folders are used where no reports are checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "diskFixtures.h"
#include "disk.h"
#include "folder.h"
#include "testSupport.h"

using fixtures::ChangeLog;
using fixtures::namedFile;

namespace {

// Returns the subfolder names in the folder's own order, the one FolderComparator gives.
std::vector<std::string> folderNames(const Folder& folder) {
    std::vector<std::string> names;
    for (const Folder* sub : folder.getFolders()) {
        names.push_back(sub->getName());
    }
    return names;
}

// Returns the file names in the folder's order.
std::vector<std::string> fileNames(const Folder& folder) {
    std::vector<std::string> names;
    for (const File* file : folder.getFiles()) {
        names.push_back(file->getName());
    }
    return names;
}

// Both flags false means the comparator treats the two names as equal.
struct OrderCase {
    const char* a;
    const char* b;
    bool aFirst;
    bool bFirst;
};

// A file handed to a disk's root folder, and what must come of it.
struct AdditionCase {
    const char* name;
    std::int64_t slack;  // capacity less the used size with the file in
    bool readOnly;
    bool nameTaken;  // a file of that name is there already
    // The result addFileTo must return.
    FileAddition outcome;
    // Whether the file must end up inside the root folder.
    bool inFolder;
};

// Capacity is the existing file's size plus the incoming file's size plus slack. Slack 1 leaves
// one byte free and the file stays. Slack 0 fills the disk exactly, and that already counts as
// full, so the file is taken out again.
const AdditionCase ADDITION_CASES[] = {
    {"RoomLeft", 1, false, false, FileAddition::ADDED, true},
    {"ExactlyFull", 0, false, false, FileAddition::TAKEN_OUT, false},
    {"OverTheCapacity", -1, false, false, FileAddition::TAKEN_OUT, false},
    {"NameTaken", 1, false, true, FileAddition::REFUSED, false},
    {"ReadOnlyDisk", 1, true, false, FileAddition::REFUSED, false},
};

// gtest calls this PrintTo overload to print a parameter, so failures name the case instead of
// dumping its bytes.
void PrintTo(const AdditionCase& c, std::ostream* os) { *os << c.name; }

class FileAdditionTest : public ::testing::TestWithParam<AdditionCase> {};

// A file a.txt moved from the folder "from" of a writable disk, or from its backup copy on the
// read-only disk, and what must come of it.
struct MoveCase {
    // Target values index the targets array in the test, so their order must match that array.
    enum Target { TO, FROM, SMALL_DISK, READ_ONLY_DISK };
    enum End { IN_TARGET, IN_ORIGIN, DELETED };
    const char* name;
    bool offReadOnlyDisk;  // the backup copy is moved, not the file itself
    Target target;
    bool nameTaken;  // the folder "to" holds another a.txt
    bool taken;      // what moveFileTo returns
    End end;
    // Records from all three disks, in the order they arrive; an empty list means nothing was
    // reported.
    std::vector<std::string> changes;  // of all three disks, in order
};

// A refused move still reports the file's removal and its return to "from". Moving into a 1-byte
// disk adds the file, finds the disk full and deletes it. A backup copy on the read-only disk
// cannot be moved at all and reports nothing.
const MoveCase MOVE_CASES[] = {
    {"IntoAnotherFolder", false, MoveCase::TO, false, true, MoveCase::IN_TARGET,
     {"FILE_REMOVED from a.txt", "FILE_ADDED to a.txt"}},
    {"IntoItsOwnFolder", false, MoveCase::FROM, false, true, MoveCase::IN_TARGET,
     {"FILE_REMOVED from a.txt", "FILE_ADDED from a.txt"}},
    {"NameTakenThere", false, MoveCase::TO, true, false, MoveCase::IN_ORIGIN,
     {"FILE_REMOVED from a.txt", "FILE_ADDED from a.txt"}},
    {"OntoAReadOnlyDisk", false, MoveCase::READ_ONLY_DISK, false, false, MoveCase::IN_ORIGIN,
     {"FILE_REMOVED from a.txt", "FILE_ADDED from a.txt"}},
    {"FillingTheTargetDisk", false, MoveCase::SMALL_DISK, false, true, MoveCase::DELETED,
     {"FILE_REMOVED from a.txt", "FILE_REMOVED small a.txt", "FILE_ADDED small a.txt full"}},
    {"OffAReadOnlyDisk", true, MoveCase::TO, false, false, MoveCase::IN_ORIGIN, {}},
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// "small" has a capacity of 1, so a file moved there fills it; "backup" is read-only.
class FileMoveTest : public ::testing::TestWithParam<MoveCase> {
protected:
    Disk user{1000000000000LL, "user", false};
    Disk small{1, "small", false};
    Disk backup{1000000000000LL, "backup", true};
};

}  // namespace

void PrintTo(FileAddition outcome, std::ostream* os) {
    // Indexed by the enum's underlying value, so the order of the names must follow the enum's
    // order.
    static const char* const NAMES[] = {"REFUSED", "ADDED", "TAKEN_OUT"};
    *os << NAMES[static_cast<int>(outcome)];
}

TEST(FolderComparator, FoldsOnlyAsciiLetters) {
    const OrderCase cases[] = {
        {"Fotky", "fotky", false, false},      // one name
        {"FOTKY", "fotka", false, true},       // case ignored, then the letters decide
        {"a", "B", true, false},
        {"_", "A", true, false},               // 'A' folds to 'a' (0x61), above '_' (0x5F)
        {"Šárka", "šárka", true, false},       // C5 A0 and C5 A1 stay apart
        {"ÁBC", "Ábc", false, false},          // the ASCII tail folds, the leading letter matches
        {"ab", "abc", true, false},            // a proper prefix first
        {"é", "z", false, true},               // bytes compare unsigned: 0xC3 after 'z'
        {"", "a", true, false},
    };
    // The strict ordering used to sort subfolders. Names that are equal under it give false in
    // both directions.
    FolderComparator less;
    for (const OrderCase& c : cases) {
        Folder a(c.a);
        Folder b(c.b);
        // Both directions are checked, so equality and asymmetry are covered along with the order.
        EXPECT_EQ(less(&a, &b), c.aFirst) << c.a << " / " << c.b;
        EXPECT_EQ(less(&b, &a), c.bFirst) << c.b << " / " << c.a;
    }
}

TEST(Folder, SubfolderNamesClashAcrossAsciiCaseOnly) {
    Folder root("root");
    ASSERT_TRUE(root.addFolder(new Folder("Fotky")));
    Folder clash("FOTKY");
    // The clash is refused, and the folder stays unattached, with no parent; that is why a stack
    // object is enough.
    EXPECT_FALSE(root.addFolder(&clash));
    EXPECT_EQ(clash.getParent(), nullptr);
    // Lookup folds ASCII case the same way, and returns the folder under its stored spelling.
    ASSERT_NE(root.getFolder("fOtKy"), nullptr);
    EXPECT_EQ(root.getFolder("fOtKy")->getName(), "Fotky");

    EXPECT_TRUE(root.addFolder(new Folder("Šárka")));
    EXPECT_TRUE(root.addFolder(new Folder("šárka")));
    EXPECT_TRUE(root.addFolder(new Folder("banány")));
    // 'b' sorts before the folded 'f'. "Šárka" and "šárka" differ in their second byte (A0 against
    // A1), so both are kept, and both come after the ASCII names.
    EXPECT_EQ(folderNames(root), (std::vector<std::string>{"banány", "Fotky", "Šárka", "šárka"}));
}

TEST(Folder, FilesAreOrderedAndMatchedCaseSensitively) {
    Folder folder("f");
    ASSERT_TRUE(folder.addFile(namedFile("a.txt")));
    ASSERT_TRUE(folder.addFile(namedFile("A.txt")));
    ASSERT_TRUE(folder.addFile(namedFile("ž.txt")));
    ASSERT_TRUE(folder.addFile(namedFile("z.txt")));
    File* dup = namedFile("a.txt");
    // The duplicate is refused and left unattached, so the caller deletes it.
    EXPECT_FALSE(folder.addFile(dup));
    EXPECT_EQ(dup->getFolder(), nullptr);
    delete dup;
    // Files sort by plain bytes: 'A' (0x41) before 'a' (0x61), and 'z' before the multi-byte 'ž'.
    EXPECT_EQ(fileNames(folder), (std::vector<std::string>{"A.txt", "a.txt", "z.txt", "ž.txt"}));
    // File lookup and removal match case exactly.
    EXPECT_EQ(folder.getFile("A.TXT"), nullptr);
    EXPECT_FALSE(folder.removeFile("A.TXT"));
    EXPECT_NE(folder.getFile("A.txt"), nullptr);
}

TEST(Folder, RenameResortsAndRefusesSiblingNames) {
    Disk disk(1000000000000LL, "root", false);
    Folder* root = disk.getRootFolder();
    Folder* docs = new Folder("Dokumenty");
    root->addFolder(docs);
    root->addFolder(new Folder("Hudba"));
    root->addFolder(new Folder("Obrázky"));
    ChangeLog log(disk);

    // Renaming moves the folder to its new place in the parent's order and makes it findable under
    // the new name.
    docs->setName("Videa");
    EXPECT_EQ(folderNames(*root), (std::vector<std::string>{"Hudba", "Obrázky", "Videa"}));
    EXPECT_EQ(root->getFolder("videa"), docs);

    // Refused because it clashes with a sibling; the name is unchanged and nothing is reported.
    docs->setName("hudba");  // a sibling's name in another case
    EXPECT_EQ(docs->getName(), "Videa");
    docs->setName("VIDEA");  // its own name in another case
    EXPECT_EQ(docs->getName(), "VIDEA");
    docs->setName("VIDEA");  // the very same name still reports
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_MODIFIED Videa", "FOLDER_MODIFIED VIDEA",
                                                     "FOLDER_MODIFIED VIDEA"}));

    // Renaming the root is refused, as is renaming a folder whose rename flag is cleared. Neither
    // adds a report, so the count stays at 3.
    root->setName("jiný");  // the root has no flags
    EXPECT_EQ(root->getName(), "root");
    docs->unsetFlag(Folder::CAN_BE_RENAMED);
    docs->setName("Zálohy");
    EXPECT_EQ(docs->getName(), "VIDEA");
    EXPECT_EQ(log.changes.size(), 3u);
}

TEST(Folder, RenamingADetachedFolderLeavesItsOldParentAlone) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // the parent's folders; "b" is taken out
        const char* addedAfter;           // a folder the parent gains afterwards, or null
        std::vector<std::string> after;   // the parent's folders once the detached b is renamed c
    };
    const Case cases[] = {
        {"sibling stays", {"a", "b"}, nullptr, {"a"}},
        {"newcomer of the old name stays", {"b"}, "B", {"B"}},
    };
    for (const Case& c : cases) {
        Folder root("root");
        for (const std::string& name : c.before) {
            root.addFolder(new Folder(name));
        }
        // unique_ptr frees the detached folder at the end of each pass.
        std::unique_ptr<Folder> taken(root.getFolder("b"));
        ASSERT_TRUE(root.removeFolder("b")) << c.what;
        Folder* newcomer = nullptr;
        if (c.addedAfter != nullptr) {
            newcomer = new Folder(c.addedAfter);
            ASSERT_TRUE(root.addFolder(newcomer)) << c.what;
        }
        // Removal only detaches, so the folder still points at its old parent.
        EXPECT_EQ(taken->getParent(), &root) << c.what;

        // The rename must not touch the old parent's set: a sibling stays, and so does a newcomer
        // found under the old name across case.
        taken->setName("c");

        EXPECT_EQ(taken->getName(), "c") << c.what;
        EXPECT_EQ(folderNames(root), c.after) << c.what;
        EXPECT_EQ(root.getFolder("c"), nullptr) << c.what;
        EXPECT_EQ(root.getFolder("b"), newcomer) << c.what;
    }
}

TEST(Folder, CompressionSkipsSubtreesWithoutTheFlag) {
    Disk disk(1000000000000LL, "root", false);
    Folder* top = new Folder("top");
    Folder* locked = new Folder("locked");
    Folder* lockedChild = new Folder("lockedChild");
    Folder* open = new Folder("open");
    Folder* openChild = new Folder("openChild");
    disk.getRootFolder()->addFolder(top);
    top->addFolder(locked);
    locked->addFolder(lockedChild);
    top->addFolder(open);
    open->addFolder(openChild);
    File* lockedFile = namedFile("l.txt");
    File* openFile = namedFile("o.txt");
    File* topFile = namedFile("t.txt");
    lockedChild->addFile(lockedFile);
    openChild->addFile(openFile);
    top->addFile(topFile);
    // With this flag cleared, "locked" and its whole subtree are skipped.
    locked->unsetFlag(Folder::CAN_BE_COMPRESSED);
    ChangeLog log(disk);

    // Reports come bottom-up, each child before its parent, and none come from the skipped
    // subtree.
    top->setCompressed(true);

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_MODIFIED openChild", "FOLDER_MODIFIED open",
                                                     "FOLDER_MODIFIED top"}));
    EXPECT_TRUE(top->isCompressed());
    EXPECT_TRUE(openChild->isCompressed());
    EXPECT_FALSE(locked->isCompressed());
    EXPECT_FALSE(lockedChild->isCompressed());
    EXPECT_TRUE(openFile->isCompressed());
    EXPECT_TRUE(topFile->isCompressed());
    EXPECT_FALSE(lockedFile->isCompressed());
    // The uncompressed locked file counts at its getRealSize, the others at their getSize.
    EXPECT_EQ(top->getSize(), topFile->getSize() + openFile->getSize() + lockedFile->getRealSize());

    log.clear();
    // The root refuses compression and reports nothing.
    disk.getRootFolder()->setCompressed(true);  // the root never compresses
    EXPECT_TRUE(log.changes.empty());
    EXPECT_FALSE(disk.getRootFolder()->isCompressed());
}

TEST(Folder, FolderAddedToACompressedFolderArrivesCompressed) {
    Disk disk(1000000000000LL, "root", false);
    Folder* packed = new Folder("packed");
    disk.getRootFolder()->addFolder(packed);
    packed->setCompressed(true);
    Folder* child = new Folder("child");
    Folder* grandchild = new Folder("grandchild");
    child->addFolder(grandchild);
    File* file = namedFile("x.txt");
    grandchild->addFile(file);
    ChangeLog log(disk);

    // The incoming subtree is compressed bottom-up before the addition itself is reported. Its
    // folders also take on the disk.
    ASSERT_TRUE(packed->addFolder(child));

    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_MODIFIED grandchild", "FOLDER_MODIFIED child",
                                                     "FOLDER_ADDED child"}));
    EXPECT_TRUE(file->isCompressed());
    EXPECT_EQ(grandchild->getDisk(), &disk);
    EXPECT_EQ(child->getParent(), packed);
}

TEST(Folder, ReadOnlyDiskRefusesChangesButNotRenames) {
    // A read-only disk gets its contents the one way the game gives them: as a backup.
    Disk user(1000000000000LL, "Uživatel", false);
    Folder* docs = new Folder("Dokumenty");
    user.getRootFolder()->addFolder(docs);
    docs->addFile(namedFile("a.txt"));
    Disk disk(1000000000000LL, "Zálohy", true);
    ASSERT_TRUE(user.backup(&disk));
    Folder* root = disk.getRootFolder();
    ASSERT_EQ(root->getFolders().size(), 1u);
    Folder* backup = *root->getFolders().begin();
    const std::string backupName = backup->getName();
    Folder* copy = backup->getFolder("Uživatel")->getFolder("Dokumenty");
    ASSERT_NE(copy, nullptr);
    File* held = copy->getFile("a.txt");
    ASSERT_NE(held, nullptr);
    // Backup copies arrive compressed.
    ASSERT_TRUE(copy->isCompressed());
    ChangeLog log(disk);

    File* file = namedFile("b.txt");
    // On the read-only disk, adding, removing and decompressing are all refused silently, leaving
    // files, folders and flags unchanged.
    EXPECT_FALSE(copy->addFile(file));
    EXPECT_EQ(file->getFolder(), nullptr);
    delete file;
    EXPECT_FALSE(copy->removeFile("a.txt"));
    EXPECT_EQ(copy->getFile("a.txt"), held);
    EXPECT_EQ(held->getFolder(), copy);
    Folder* folder = new Folder("x");
    EXPECT_FALSE(copy->addFolder(folder));
    // The refused folder never took on the disk, so the caller still owns it and deletes it.
    EXPECT_EQ(folder->getDisk(), nullptr);
    delete folder;
    EXPECT_FALSE(root->removeFolder(backupName));
    EXPECT_EQ(root->getFolder(backupName), backup);
    copy->setCompressed(false);
    EXPECT_TRUE(copy->isCompressed());
    EXPECT_TRUE(held->isCompressed());
    EXPECT_TRUE(log.changes.empty());

    // Renaming does not ask the disk.
    copy->setName("Doklady");
    EXPECT_EQ(copy->getName(), "Doklady");
    EXPECT_EQ(copy->getParent()->getFolder("doklady"), copy);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_MODIFIED Doklady"}));
}

TEST(Folder, RemovalOnlyDetaches) {
    Disk disk(1000000000000LL, "root", false);
    Folder* root = disk.getRootFolder();
    Folder* sub = new Folder("sub");
    root->addFolder(sub);
    sub->setCompressed(true);
    File* file = namedFile("a.txt");
    sub->addFile(file);
    ASSERT_TRUE(file->isCompressed());
    ChangeLog log(disk);

    // Removing a file detaches it and takes off its compression; a second removal finds nothing.
    ASSERT_TRUE(sub->removeFile("a.txt"));
    EXPECT_EQ(file->getFolder(), nullptr);
    EXPECT_FALSE(file->isCompressed());
    EXPECT_FALSE(sub->removeFile("a.txt"));
    delete file;

    // Folder removal matches the name across ASCII case. The folder keeps its parent and disk
    // pointers, and the caller deletes it.
    ASSERT_TRUE(root->removeFolder("SUB"));
    EXPECT_EQ(sub->getParent(), root);
    EXPECT_EQ(sub->getDisk(), &disk);
    EXPECT_EQ(root->getFolder("sub"), nullptr);
    EXPECT_FALSE(root->removeFolder("sub"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FILE_REMOVED sub a.txt", "FOLDER_REMOVED sub"}));
    // The removal report also carries the removed file's name.
    EXPECT_EQ(log.changes[0].removedFileName, "a.txt");
    delete sub;
}

TEST(Folder, ListingsArePreOrderWithDepths) {
    Folder root("root");
    Folder* a = new Folder("a");
    Folder* a1 = new Folder("a1");
    Folder* b = new Folder("b");
    // "b" is added first, but the listing follows the sorted order, so "a" comes first.
    root.addFolder(b);
    root.addFolder(a);
    a->addFolder(a1);
    a->setCollapsed(true);
    File* inA1 = namedFile("deep.txt");
    File* inRoot = namedFile("top.txt");
    File* inB = namedFile("b.txt");
    a1->addFile(inA1);
    root.addFile(inRoot);
    b->addFile(inB);

    FolderListing all;
    // The second argument decides whether collapsed folders' children are included, and the third
    // is the depth of the starting folder. With true, the collapsed a still lists a1.
    root.getAllFoldersRecursively(all, true, 0);
    EXPECT_EQ(all, (FolderListing{{&root, 0}, {a, 1}, {a1, 2}, {b, 1}}));
    FolderListing shown;
    // Starting at depth 3 shifts every depth by 3, and a1 is hidden behind the collapsed a.
    root.getAllFoldersRecursively(shown, false, 3);
    EXPECT_EQ(shown, (FolderListing{{&root, 3}, {a, 4}, {b, 4}}));

    // The listing appends, so the leading null stays in front. Files come in pre-order, a folder's
    // own files before its subfolders', and collapsing does not hide any.
    std::vector<File*> files{nullptr};  // listings append
    root.getAllFilesRecursively(files);
    EXPECT_EQ(files, (std::vector<File*>{nullptr, inRoot, inA1, inB}));
    EXPECT_EQ(root.getSize(), inRoot->getSize() + inA1->getSize() + inB->getSize());
}

TEST(Folder, DeepCopyDuplicatesTheTreeWithAllFlags) {
    Disk disk(1000000000000LL, "root", false);
    Folder* source = new Folder("source");
    disk.getRootFolder()->addFolder(source);
    Folder* sub = new Folder("sub");
    source->addFolder(sub);
    sub->setCollapsed(true);
    File* file = namedFile("a.txt");
    sub->addFile(file);
    source->setCompressed(true);
    // Flags are cleared on the source to show that a copy starts with every flag set again.
    source->unsetFlag(Folder::ALL_FLAGS);
    ChangeLog log(disk);

    // The copy has no parent but keeps the source's disk. It duplicates the compressed and
    // collapsed states and makes new subfolder and file objects.
    Folder copy(*source);

    EXPECT_EQ(copy.getName(), "source");
    EXPECT_EQ(copy.getFlag(Folder::ALL_FLAGS), Folder::ALL_FLAGS);
    EXPECT_EQ(copy.getParent(), nullptr);
    EXPECT_EQ(copy.getDisk(), &disk);
    EXPECT_TRUE(copy.isCompressed());
    Folder* subCopy = copy.getFolder("sub");
    ASSERT_NE(subCopy, nullptr);
    EXPECT_NE(subCopy, sub);
    EXPECT_EQ(subCopy->getParent(), &copy);
    EXPECT_TRUE(subCopy->isCollapsed());
    File* fileCopy = subCopy->getFile("a.txt");
    ASSERT_NE(fileCopy, nullptr);
    EXPECT_NE(fileCopy, file);
    EXPECT_EQ(fileCopy->getFolder(), subCopy);
    EXPECT_TRUE(fileCopy->isCompressed());
    EXPECT_EQ(fileCopy->getData(), file->getData());
    // Compressing the copied subfolder reports to the disk the copy still names.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"FOLDER_MODIFIED sub"}));
    // The source is untouched.
    EXPECT_EQ(sub->getFile("a.txt"), file);
}

// The outcome decides who owns the file: the caller on a refusal and after a full disk took it
// out again, the folder otherwise.
TEST_P(FileAdditionTest, TellsWhereTheFileEndedUp) {
    // On a read-only disk the existing file cannot be added, so it is deleted, but its size still
    // counts toward the capacity.
    const AdditionCase& c = GetParam();
    File* existing = namedFile("old.txt");
    // NameTaken gives the incoming file the existing one's name, so the addition is refused.
    File* incoming = namedFile(c.nameTaken ? "old.txt" : "new.txt");
    Disk disk(existing->getSize() + incoming->getSize() + c.slack, "root", c.readOnly);
    Folder* root = disk.getRootFolder();
    if (c.readOnly) {
        delete existing;
    } else {
        ASSERT_TRUE(root->addFile(existing));
    }

    EXPECT_EQ(addFileTo(root, incoming), c.outcome);
    EXPECT_EQ(incoming->getFolder() == root, c.inFolder);
    // When the file did not stay in the folder it is unattached and belongs to the caller, who
    // deletes it.
    if (!c.inFolder) {
        EXPECT_EQ(incoming->getFolder(), nullptr);
        delete incoming;
    }
}

// The generator names each instantiated test after its table entry, so every name must be unique
// and usable as a test name.
INSTANTIATE_TEST_SUITE_P(Additions, FileAdditionTest, ::testing::ValuesIn(ADDITION_CASES),
                         [](const ::testing::TestParamInfo<AdditionCase>& info) { return info.param.name; });

// The paste of a cut file and a firewall breach move files this way: the change records come
// in the order the disks deliver them, and a file that filled the disk is gone.
TEST_P(FileMoveTest, EndsInTheTargetOrWhereItWas) {
    const MoveCase& c = GetParam();
    Folder* from = new Folder("from");
    Folder* to = new Folder("to");
    ASSERT_TRUE(user.getRootFolder()->addFolder(from));
    ASSERT_TRUE(user.getRootFolder()->addFolder(to));
    File* file = namedFile("a.txt");
    ASSERT_TRUE(from->addFile(file));
    if (c.nameTaken) {
        ASSERT_TRUE(to->addFile(namedFile("a.txt")));
    }
    // For the read-only case, the moved file becomes the one backup copy found on the backup disk.
    if (c.offReadOnlyDisk) {
        ASSERT_TRUE(user.backup(&backup));
        std::vector<File*> copies;
        backup.getRootFolder()->getAllFilesRecursively(copies);
        ASSERT_EQ(copies.size(), 1u);
        file = copies[0];
    }
    // Indexed by MoveCase::Target, in the order of its values.
    Folder* const targets[] = {to, from, small.getRootFolder(), backup.getRootFolder()};
    Folder* target = targets[c.target];
    Folder* origin = file->getFolder();
    std::vector<std::string> changes;
    // Callbacks are attached only after setup, so records from building the tree and from the
    // backup are not compared.
    for (Disk* disk : {&user, &small, &backup}) {
        disk->setOnChange([&changes](DiskChange change) { changes.push_back(fixtures::describe(change)); });
    }
    // The weak pointer shows whether the file was destroyed without touching freed memory.
    const std::weak_ptr<File> alive = file->lifetime();

    EXPECT_EQ(moveFileTo(target, file), c.taken);
    EXPECT_EQ(changes, c.changes);
    if (c.end == MoveCase::DELETED) {
        EXPECT_TRUE(alive.expired());
        // The file pointer is no longer valid here, so the test stops.
        return;
    }
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(file->getFolder(), c.end == MoveCase::IN_TARGET ? target : origin);
}

INSTANTIATE_TEST_SUITE_P(Moves, FileMoveTest, ::testing::ValuesIn(MOVE_CASES),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });
