#pragma once

// The public catalogue's hold on an X11 desktop, where the window manager
// offers readers more than the window itself can refuse: the window stays
// on every virtual desktop (its menu's "send to desktop" cannot take it
// out of sight), and it asks for no moving, resizing or minimising through
// the Motif hints most window managers read. What one still offers, the
// window answers by coming back (TPeruselleForm::ShowKiosk). Nothing
// happens on other platforms (offscreen, Wayland).

class QWidget;

// For a window that has been shown; call again after each ShowKiosk.
void HoldKioskOnX11(QWidget *window);
