#pragma once

class WorkFolderLock;

// Claims the working folder for this instance at start. False, after an error box naming the
// folder in both languages, when another running instance uses it: the program then ends
// without touching anything. A folder that cannot hold the lock is only traced; each step that
// writes scratch files then says why it cannot.
bool claim_work_folder(WorkFolderLock& lock);

// Ends the writes in place that a killed instance or zdk run left unfinished, and says in an
// information box, in both languages, what became of each file.
void end_interrupted_writes_at_start();
