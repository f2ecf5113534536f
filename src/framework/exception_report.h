#pragma once

// Shows the exception being handled in the application's message box. For the catch blocks of the
// functions the system calls, which must let no exception through to it.
void AfxReportException() noexcept;
