#pragma once

// Resource ids of the framework tests' own dialog, shared by its script and the tests.
#define IDD_TEST_DIALOG 100
#define IDC_THROW 1000
