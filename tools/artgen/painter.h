#pragma once

#include "tools/artgen/canvas.h"
#include "tools/artgen/manifest.h"

namespace artgen {

// The picture's size: the manifest's, or the kind's default (buttons grow to fit their label).
Size pictureSize(const Item& item);

// Draws one placeholder picture. Everything it draws follows from the item alone, so the same
// manifest always gives the same pixels.
Canvas paint(const Item& item);

// The text a picture shows when the manifest gives none: for a card its rank (the card numbering
// puts the aces at 1-4 and the kings at 49-52, 53 is the back), for a digit or an avatar its
// number, otherwise the file name without folder and extension.
std::string defaultLabel(const Item& item);

// Card frame n (1..53): the card code it shows, or 52 for the back.
int cardCodeOfFrame(int frame);

}  // namespace artgen
