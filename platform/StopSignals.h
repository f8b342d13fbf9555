#pragma once
#include <QByteArray>

// SIGTERM, SIGINT and SIGHUP (the end of a cron job's time, Ctrl+C, a closed
// terminal, a desktop session that logs out) stop a run as a cancel does:
// from CatchStopSignals() on each of them only notes the stop and wakes the
// event loop through a pipe (StopSignalPipe), however often they come, so
// that a repeated signal never skips the run's clean-up. One that the
// starter set aside (SIGINT of a job in the background) stays set aside.
void CatchStopSignals();
// The handlers as they were before CatchStopSignals(), and no stop noted.
void ReleaseStopSignals();

// The signal that stops the run; 0 while none came. Signals sent together
// reach the process in no order of their sending: until the run has acted on
// one (StopSignalActedOn), a later one of the same burst names the stop when
// it ranks higher (SIGTERM, then SIGINT, then SIGHUP).
int StopSignal();
void StopSignalActedOn();
// A new run: no stop noted.
void ForgetStopSignal();
// The end of the pipe a stop signal writes to (non-blocking); -1 before
// CatchStopSignals(). Its reader drains it.
int StopSignalPipe();

// Writes `bytes` whole to a standard stream (1 or 2), waiting while the
// stream cannot take them (a pipe nobody reads) only until a stop signal
// comes: from then on, what the stream does not take at once is dropped, so
// that no blocked write holds back the end of a stopped run, nor the notes
// written at the exit of its process after the run has forgotten the stop
// (until ReleaseStopSignals).
void WriteStandardStream(int fd, const QByteArray& bytes);
