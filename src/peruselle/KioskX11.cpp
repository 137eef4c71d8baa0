/*
 * Keeps a shown top-level window on every virtual desktop of an X11 session and undoes the
 * desktop's "show desktop" while the window lives. HoldKioskOnX11 finds or creates one filter
 * object as a direct child of the window; the object interns the EWMH and Motif atoms once and
 * installs itself as an application-wide native event filter. hold then removes the Motif
 * functions and decorations and asks for all desktops. From then on, each PropertyNotify on the
 * window's desktop property or the root's showing-desktop property is checked against the current
 * value and answered with a client message to the root window.
 */
#include "KioskX11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Both the value asked for and the default when the property cannot be read, so an unreadable
// desktop property sends no request.
constexpr quint32 AllDesktops = 0xFFFFFFFF;

// only_if_exists is 0, so a missing atom is created; without a reply the result is XCB_ATOM_NONE,
// and freeing a null reply does nothing.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, quint16(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Watches the window's desktop and the desktop's "show desktop": the window
// goes back on every desktop, and the desktop is never shown instead of it.
class TKioskX11 : public QObject, public QAbstractNativeEventFilter
{
public:
    // Parented to the window, so it is destroyed with it and its destructor removes the filter;
    // the object name is how HoldKioskOnX11 finds it again.
    TKioskX11(QWidget *window, xcb_connection_t *connection)
        : QObject(window), m_window(window), m_c(connection)
    {
        setObjectName(QStringLiteral("KioskX11"));
        m_desktop = internAtom(m_c, "_NET_WM_DESKTOP");
        m_showingDesktop = internAtom(m_c, "_NET_SHOWING_DESKTOP");
        m_motif = internAtom(m_c, "_MOTIF_WM_HINTS");
        // The root of the connection's first screen: its property changes are watched, and every
        // request is sent to it.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        qApp->installNativeEventFilter(this);
    }
    ~TKioskX11() override { qApp->removeNativeEventFilter(this); }

    void hold()
    {
        if (!m_window)
            return;
        // nativeEventFilter ignores every event until this is set; winId also creates the native
        // window if there is none yet.
        m_id = xcb_window_t(m_window->winId());
        // Flags: functions and decorations given; none of either.
        const quint32 hints[5] = {1 | 2, 0, 0, 0, 0};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_id, m_motif, m_motif, 32, 5, hints);
        onAllDesktops();
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // Always returns false, so Qt still handles every event it watches.
        if (eventType != "xcb_generic_event_t" || !m_id)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The mask clears the bit set on sent events, so a PropertyNotify sent by another client
        // counts too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // Reads the value again rather than trusting the event: moved to desktop 2, cardinal
        // returns 2 and the all-desktops request goes out; unreadable, it returns AllDesktops and
        // nothing is sent.
        if (change->window == m_id && change->atom == m_desktop
            && cardinal(m_id, m_desktop, AllDesktops) != AllDesktops)
            onAllDesktops();
        if (change->window == m_root && change->atom == m_showingDesktop
            && cardinal(m_root, m_showingDesktop, 0) != 0)
            ask(m_root, m_showingDesktop, 0);
        return false;
    }

private:
    // Asks for one 32-bit CARDINAL and returns `absent` when there is no reply or its value holds
    // fewer than 4 bytes.
    quint32 cardinal(xcb_window_t window, xcb_atom_t property, quint32 absent) const
    {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_c, cookie, nullptr);
        quint32 value = absent;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
        return value;
    }

    void onAllDesktops() { ask(m_id, m_desktop, AllDesktops); }

    // A request to the window manager, as a pager sends it (source 2).
    void ask(xcb_window_t window, xcb_atom_t type, quint32 value)
    {
        // Zeroed first, so the unused data words and the padding go out as zeros.
        xcb_client_message_event_t request;
        std::memset(&request, 0, sizeof request);
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = type;
        request.data.data32[0] = value;
        request.data.data32[1] = 2;
        // Sent to the root with the substructure masks, as EWMH requests are addressed.
        xcb_send_event(m_c, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        // The event filter never flushes, so without this the request could wait in the output
        // buffer.
        xcb_flush(m_c);
    }

    QPointer<QWidget> m_window;
    xcb_connection_t *m_c;
    xcb_window_t m_id = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_desktop = XCB_ATOM_NONE;
    xcb_atom_t m_showingDesktop = XCB_ATOM_NONE;
    xcb_atom_t m_motif = XCB_ATOM_NONE;
};

} // namespace

// On any platform but X11, nativeInterface returns null and nothing happens.
void HoldKioskOnX11(QWidget *window)
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || !x11->connection())
        return;
    // Found by name: the class has no meta-object of its own to cast by.
    auto *kiosk = static_cast<TKioskX11 *>(
        window->findChild<QObject *>(QStringLiteral("KioskX11"), Qt::FindDirectChildrenOnly));
    // Reuses the child from an earlier call, so calling again after each ShowKiosk installs no
    // second filter.
    if (!kiosk)
        kiosk = new TKioskX11(window, x11->connection());
    kiosk->hold();
}
