#ifndef ZEV_ASSERT_H
#define ZEV_ASSERT_H

// The program's answers to failed assertions, installed in the run-time when the converter starts.

// Whether the assertions of a group are checked: only those of no group.
bool assertGroupFilter(const char* group);
// Shows the failed assertion; Retry breaks into an attached debugger, Ignore goes on.
void assertHandler(const char* expression, const char* fileName, int line);
// Shows a printf-style report (cut at 8190 bytes) and answers whether Retry was chosen. Unattended
// the report is printed and the answer is Ignore.
bool xv_dbg_report(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
