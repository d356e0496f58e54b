#pragma once
#include <QLoggingCategory>

// The developer trace channel: silent unless enabled with
// QT_LOGGING_RULES="kestovan.trace.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTrace)
