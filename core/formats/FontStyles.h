#pragma once

// A font style set as the program stores it: one number, the sum of bold 8,
// italic 4, underline 2 and strike-out 1.
struct FontStyleSet {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const FontStyleSet&, const FontStyleSet&) = default;
};

// The style number of a set (0 to 15).
int styleToNumber(const FontStyleSet& styles);

// The set a style number stands for; a number above 15 is the empty set.
FontStyleSet styleFromNumber(int number);
