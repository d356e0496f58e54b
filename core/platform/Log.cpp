/*
 * Defines the trace category with warnings as its lowest enabled level by default.
 */
#include "core/platform/Log.h"

Q_LOGGING_CATEGORY(lcTrace, "kestovan.trace", QtWarningMsg)
