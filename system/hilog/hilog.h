/* The system log. */
#ifndef HILOG_HILOG_H
#define HILOG_HILOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum LogType { LOG_CORE = 3 } LogType;
typedef enum LogLevel { LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6 } LogLevel;

/* Writes one line. The format is printf's, where "{public}" may follow a percent sign. Any thread; allocates nothing.
 */
int HiLogPrintDictNew(LogType type, LogLevel level, unsigned domain, const char* tag, const char* format, ...);

#ifdef __cplusplus
}
#endif

#endif
