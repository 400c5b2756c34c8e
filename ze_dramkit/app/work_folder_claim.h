#pragma once

class WorkFolderLock;

// Claims the working folder for this instance at start. False, after an error box naming the
// folder in both languages, when another running instance uses it: the program then ends
// without touching anything. A folder that cannot hold the lock is only traced; each step that
// writes scratch files then says why it cannot.
bool claim_work_folder(WorkFolderLock& lock);
