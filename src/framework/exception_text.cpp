#include "exception_text.h"

#include <cstdio>
#include <exception>
#include <new>

ExceptionText DescribeCurrentException() noexcept
{
    // Nothing here allocates: running out of memory is the likeliest way to get here.
    ExceptionText description{};
    try {
        throw;
    } catch (const std::bad_alloc&) {
        std::snprintf(description.text, sizeof description.text, "Not enough memory.");
    } catch (const std::exception& e) {
        std::snprintf(description.text, sizeof description.text, "Unexpected error: %s", e.what());
    } catch (...) {
        std::snprintf(description.text, sizeof description.text, "Unexpected error.");
    }
    return description;
}
