#pragma once

// What the user is told of the exception being handled. For the catch blocks of the functions the
// system calls, which must let no exception through to it and show this instead.
struct ExceptionText {
    char text[512];
};
ExceptionText DescribeCurrentException() noexcept;
