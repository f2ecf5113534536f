#pragma once

// Has the system look for the DLLs that are loaded by name, by this program or by the system's own
// code on its behalf (the file dialog's, say), in System32 alone: never beside the program, where a
// DLL lying in a Downloads folder would be taken. Windows 7 can do so only with an update; without
// it, only the current folder is taken out of the search.
void AfxRestrictDllSearch();
