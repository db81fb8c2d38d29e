/*
 * Builds sprite frame names, numbered one above the zero-based picture index.
 */
#include "rules/card.h"

#include <cstdio>

std::string getCardPictureName(int code) {
    char name[32];
    std::snprintf(name, sizeof name, "Room/Cards/s_%02d.png", getCardPictureIndex(code) + 1);
    return name;
}
