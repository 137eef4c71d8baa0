#pragma once

// The desk's own pictures, painted when first asked for: for each business
// type (loan, return, renewal) a 32 × 32 picture of a book with an arrow
// going out, coming back or turning round, and a 75 × 36 picture of its
// name in the type's colour. The confirm button carries the first one.

#include <QPixmap>

// `type` 0 loan, 1 return, 2 renewal; anything else counts as 0.
QPixmap BusinessTypePicture(int type);
QPixmap BusinessNamePicture(int type);
