#include "exception_report.h"

#include <cstdio>
#include <exception>
#include <new>

#include "win_app.h"

void AfxReportException() noexcept
{
    // Nothing here allocates: running out of memory is the likeliest way to get here.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Not enough memory.");
    } catch (const std::exception& e) {
        char text[512];
        std::snprintf(text, sizeof text, "Unexpected error: %s", e.what());
        AfxMessageBox(text);
    } catch (...) {
        AfxMessageBox("Unexpected error.");
    }
}
