#pragma once
// The recognition log: a plain-text account of every recognition step, kept
// in the file named by the profile setting [CBR] Log (none when empty).
//
// The name is read on the first call of a program run; with a name, that call
// replaces the previous run's file by one line "Colorbar Recognition Log
// opened <date> <time>". A call without a format deletes the file (initial
// recognition starts that way, so the log holds the latest one and what
// followed it). Every other call appends its text.
//
// A CRecognitionLogScope keeps the file open for the length of one
// recognition (or scan, or correction) instead of opening and closing it for
// each line; every write is flushed, so the log is complete whatever happens
// to the program afterwards. Outside a scope each write opens, appends and
// closes.

namespace cbr {

// printf-style; a null format deletes the log file.
void OpenRecognitionLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%H:%M:%S (0x%08lx ticks)\n": local time and the tick count.
void LogTimestamp();

// True when a log file is named (reads the name on first use). Callers test it
// before building long log lines.
bool RecognitionLogEnabled();

// Forgets the name and closes the file, as at the start of a new program run
// (for tests).
void ResetRecognitionLog();

class CRecognitionLogScope {
public:
    CRecognitionLogScope();
    ~CRecognitionLogScope();
    CRecognitionLogScope(const CRecognitionLogScope&) = delete;
    CRecognitionLogScope& operator=(const CRecognitionLogScope&) = delete;
};

} // namespace cbr
