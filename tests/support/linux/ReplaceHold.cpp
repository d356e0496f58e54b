/*
 * Gives the Linux answers for a hold that exists on Windows only: watching() and happened() are
 * false, the lists and texts are empty, and whyNot() carries the reason a test can show when it
 * skips.
 */
#include "ReplaceHold.h"

// Linux locks no files against opening or renaming: there is nothing to hold.

struct HoldWhenTargetMovedAside::State {
};

HoldWhenTargetMovedAside::HoldWhenTargetMovedAside(const QString&, const QString&, bool)
    : m_state(std::make_unique<State>())
{
}

// Defined after State, because destroying m_state needs the complete type.
HoldWhenTargetMovedAside::~HoldWhenTargetMovedAside() = default;

bool HoldWhenTargetMovedAside::watching() const
{
    return false;
}

QString HoldWhenTargetMovedAside::whyNot() const
{
    return QStringLiteral("files are held against renaming on Windows only");
}

bool HoldWhenTargetMovedAside::happened() const
{
    return false;
}

QStringList HoldWhenTargetMovedAside::heldFiles() const
{
    return {};
}

QString HoldWhenTargetMovedAside::movedTo() const
{
    return {};
}

QString HoldWhenTargetMovedAside::holdError() const
{
    return {};
}

void HoldWhenTargetMovedAside::release()
{
}

bool runsUnderWine()
{
    return false;
}
