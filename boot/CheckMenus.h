#pragma once
#include <QByteArray>
#include <QList>

#include <functional>

// The menus the boot check and the boot benchmark boot besides a kit's own:
// the kit's menu varied the way real kits' menus vary.
namespace boot {

struct CheckMenu {
    const char* name;
    // The menu from the kit's menu bytes (UTF-8); empty keeps the kit's.
    std::function<QByteArray(const QByteArray&)> make;
};

// The kit's menu in GBK, as kits made on Chinese Windows write it.
QByteArray menuInGbk(const QByteArray& utf8);
// A GBK menu read back as UTF-8: the same titles, its UTF-8 twin.
QByteArray menuFromGbk(const QByteArray& gbk);
// The menu's title lines replaced one by one, the first titles.size() of them.
QByteArray menuWithTitles(const QByteArray& menu, const QList<QByteArray>& titles);
// A menu of count entries in the sample kit's style, default entry given.
QByteArray menuOfLength(int count, int defaultEntry);

// The cases: "SampleKit" (the kit's menu), "GbkMenu", "DefaultEntry3",
// "DefaultBeyondTheMenu" (default 40 of 6 entries),
// "ThirtyTitles" (the 20th the default), "TitleWiderThanTheScreen",
// "TitleWithCharactersTheFontLacks".
QList<CheckMenu> checkMenus();

} // namespace boot
