/*
 * Runs the console self-check. runTesting lists six checks with their headings and result formats,
 * runChecks runs them in order and prints each verdict, and the process exits with the combined
 * status. Each check builds a small model of folders, files, disks, viruses or the file panel with
 * new, and returns the text of the first condition that fails or the empty text.
 */
#include "tests.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "antivirusManager.h"
#include "disk.h"
#include "file.h"
#include "fileManager.h"
#include "folder.h"
#include "virus.h"

namespace {

std::vector<File*> filesOf(Folder* folder) {
    std::vector<File*> files;
    folder->getAllFilesRecursively(files);
    return files;
}

// The checks below count the start folder itself in this listing: 1 for a folder alone, 2 with one
// subfolder.
FolderListing foldersOf(Folder* folder) {
    FolderListing folders;
    folder->getAllFoldersRecursively(folders, true, 0);
    return folders;
}

}  // namespace

void runTesting() {
    const std::vector<SelfCheck> checks = {
        {"Testing antivirusManager:", antivirusManagerTest, "Testing antivirusManager %s\n"},
        {"\nTesting disk:", diskTest, "Testing disk %s\n"},
        {"\nTesting file:", fileTest, "Testing file %s\n"},
        {"\nTesting folder:", folderTest, "Testing folder %s\n"},
        {"\nTesting filemanager:", fileManagerTest, "Testing filemanager %s\n"},
        {"\nTesting virus:", virusTest, "Testing virus %s\n"},
    };
    std::puts("Korvelin testing started...");
    const int status = runChecks(checks);
    std::cout.flush();
    // std::exit never returns, as the [[noreturn]] declaration requires. cout is flushed first so
    // that the checks' diagnostics are out before the process ends.
    std::exit(status);
}

int runChecks(const std::vector<SelfCheck>& checks) {
    // The checks' classes print their diagnostics through std::cout, the report through stdio;
    // both go to the same buffer, so the lines keep their order.
    bool allPassed = true;
    for (const SelfCheck& check : checks) {
        std::puts(check.heading);
        const std::string text = check.run();
        const bool passed = text.empty();
        allPassed = allPassed && passed;
        if (!passed) {
            // puts adds a line break, so the failure text stands on its own line before the result
            // line.
            std::puts(text.c_str());
        }
        std::printf(check.resultLine, passed ? "[OK]" : "[FAILED]");
    }
    return allPassed ? 0 : 1;
}

std::string antivirusManagerTest() {
    auto* antivirus = new AntivirusManager();
    auto* folder = new Folder("test");
    auto* regular = new File();
    auto* infected = new File();
    auto* virus = new Virus();
    infected->setVirus(virus);
    folder->addFile(regular);
    folder->addFile(infected);
    // The flags are read right after processFolder, with no frame run, so the scan must mark
    // infected files during the call.
    antivirus->processFolder(folder);
    if (!infected->getVirusState().discovered || regular->getVirusState().discovered) {
        return "virus detection failed";
    }
    delete folder;
    delete antivirus;
    return "";
}

std::string diskTest() {
    auto* disk = new Disk(1000000000, "test", false);
    if (disk->isReadOnly()) {
        return "readonly check failed";
    }
    if (disk->getCapacity() != 1000000000) {
        return "capacity check failed";
    }
    if (disk->getRootFolder() == nullptr) {
        return "root folder was not generated";
    }
    if (disk->getRootFolder()->getName() != "test") {
        return "root folder name check failed";
    }
    auto* file = new File();
    auto* virus = new Virus();
    file->setVirus(virus);
    disk->getRootFolder()->addFile(file);
    auto* backupDisk = new Disk(1000000000, "b", true);
    if (!disk->backup(backupDisk)) {
        return "backup failed";
    }
    // The listing counts the backup root itself, so 2 or more means the backup made at least one
    // folder below it.
    if (foldersOf(backupDisk->getRootFolder()).size() < 2) {
        return "backup was not created";
    }
    delete disk;
    delete backupDisk;
    return "";
}

std::string fileTest() {
    auto* file = new File();
    if (file->getName().empty()) {
        return "filename gen failed";
    }
    file->setCompressed(true);
    if (!(file->getSize() < file->getRealSize())) {
        return "compression failed";
    }
    auto* virus = new Virus();
    file->setVirus(virus);
    delete file;
    // isAlive is filesCnt > 0, so this passes when the virus's file count is 0 or below once its
    // only file is deleted.
    if (virus->isAlive()) {
        return "virus survived after file deletion";
    }
    return "";
}

std::string folderTest() {
    auto* folder = new Folder("test");
    if (foldersOf(folder).size() > 1) {
        return "found folders in empty folder";
    }
    if (!filesOf(folder).empty()) {
        return "files found in empty folder";
    }
    auto* first = new File();
    folder->addFile(first);
    if (filesOf(folder).size() != 1) {
        return "file count mismatch";
    }
    if (folder->getSize() != first->getSize()) {
        return "file size mismatch";
    }
    auto* sub = new Folder("test2");
    if (!folder->addFolder(sub)) {
        return "addfolder failed";
    }
    if (foldersOf(folder).size() != 2) {
        return "folder count mismatch";
    }
    auto* second = new File();
    sub->addFile(second);
    if (filesOf(folder).size() != 2) {
        return "file count mismatch2";
    }
    if (folder->getSize() != first->getSize() + second->getSize()) {
        return "file size mismatch2";
    }
    // removeFile only takes the file out of the folder; the caller frees it, as Virus::erase also
    // does after removeFile.
    folder->removeFile(first->getName());
    delete first;
    if (filesOf(folder).size() != 1) {
        return "file count mismatch3";
    }
    if (folder->getSize() != second->getSize()) {
        return "file size mismatch3";
    }
    folder->removeFolder("test2");
    delete sub;
    if (foldersOf(folder).size() != 1) {
        return "folder count mismatch2";
    }
    delete folder;
    return "";
}

std::string fileManagerTest() {
    const std::string expected = "rw- r-- r-- (644)";
    auto* fileManager = new FileManager(0, 0);
    // The expected text reads each digit as read, write and execute bits for owner, group and
    // others: 6 gives rw-, 4 gives r--. The number follows in parentheses.
    const std::string text = fileManager->parsePermissions(644);
    delete fileManager;
    if (text != expected) {
        return "parsepermissions failed";
    }
    return "";
}

std::string virusTest() {
    auto* folder = new Folder("test");
    auto* file = new File();
    auto* virus = new Virus();
    virus->type = Virus::CREATING;
    // A countdown of 0 is not above COUNTDOWN_EPSILON, so update skips the countdown and harms on
    // this call if the virus is active.
    virus->nextHarm = 0.0;
    file->setVirus(virus);
    folder->addFile(file);
    if (filesOf(folder).size() != 1) {
        return "file count mismatch 1";
    }
    // The check expects a second file after this update. It relies on the virus being active by
    // now and on create adding its new file within this tree.
    virus->update(folder);
    if (filesOf(folder).size() != 2) {
        return "file count mismatch 2";
    }
    virus->type = Virus::ERASING;
    // The update drew a new countdown of 10 to 20 seconds, so it is set back to 0 to harm again at
    // once.
    virus->nextHarm = 0.0;
    // erase refuses a file this virus infects. Both files here are its own, the first one and the
    // one create infected, so the count must stay 2.
    virus->update(folder);
    if (filesOf(folder).size() != 2) {
        return "file count mismatch 3";
    }
    delete folder;
    return "";
}
