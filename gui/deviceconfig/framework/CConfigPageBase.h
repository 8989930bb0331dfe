// The base of every Device Config page. A page edits one configuration block, named by its
// configuration id and of that id's fixed size; the base owns the block, asks the window for
// it each time the page is shown, takes the reply into it, hands it to the window on save and
// turns the window's results into toasts.
//
// The cycle a page follows:
//   constructor: setConfigBuffer(id, &m_typed, size)
//   show:        the page is disabled (busy), emits getConfig(id, block, size) and asks the
//                window, which answers this page alone
//   reply:       onUpdateConfig override: `if (!acceptReply(...)) return;` fill the widgets,
//                then CConfigPageBase::onUpdateConfig (enables the page)
//   save:        onSaveConfig override: `if (!blockLoaded()) return CConfigPageBase::onSaveConfig();`
//                write the changed fields, then CConfigPageBase::onSaveConfig (sends the block)
//
// The block is only ever written on the GUI thread: the library reads into a buffer of the
// window's, and acceptReply copies an accepted reply into the block. A page saves only a block
// it received for its id and the window's selection (device, channel) since it last changed; after
// a failed or missing read a save shows a toast and sends nothing, so zeros or another
// device's settings never reach a device.
#pragma once

#include "widgets/CLoadingWidget.h"

#include "ConfigSelection.h"

#include <QByteArray>
#include <QPointer>

class CBlockFields;
class CDeviceConfigWidget;
class IDeviceConfigLogic;
class QComboBox;

class CConfigPageBase : public CLoadingWidget
{
    Q_OBJECT
public:
    explicit CConfigPageBase(QWidget* parent = nullptr);

    // Allocates the zero-filled block of `size` bytes for `id` and points `typed` at it (a
    // null `typed` is allowed: pages that use CBlockFields need no typed pointer).
    template <typename T>
    void setConfigBuffer(int id, T** typed, int size)
    {
        allocate(id, size);
        if (typed)
            *typed = reinterpret_cast<T*>(m_block.data());
    }

    int configId() const { return m_id; }
    int blockSize() const { return static_cast<int>(m_block.size()); }
    char* block() { return m_block.data(); }
    const char* block() const { return m_block.constData(); }
    // True when the block holds a reply for the selected device and channel.
    bool blockLoaded() const;
    // True when the block holds a reply for that device and channel.
    bool blockLoadedFor(long deviceId, int channel) const;
    // True when the widgets hold the values of a device or channel other than the selected
    // one: the last reply taken was for another selection and none has come for this one.
    bool showsOtherSelection() const;
    // The configuration window the page talks to (null when there is none).
    CDeviceConfigWidget* configWindow() const;
    // The library as that window reaches it (null without a window).
    IDeviceConfigLogic* logic() const;
    // The same for a widget inside a page (a page's dialog): the logic of the nearest page
    // among the widget and its ancestors.
    static IDeviceConfigLogic* logicOf(const QWidget* widget);
    // The device and channel the page reads and saves for: its window's selection, or for a
    // page that lives outside any window (tools, tests) the one set with setSelection.
    const ConfigSelection& selection() const;
    void setSelection(long deviceId, int channel);

    // The translated titles of an id in the read-failure and the save toasts (empty when none).
    static QString readTitle(int id);
    static QString saveTitle(int id);

    // Fills a 128-byte mask from a channel check-combo: byte i from item i's user-role data
    // (at most 128 items). True when any byte is set; a null combo gives false and zeros.
    static bool readChannelMask(unsigned char* mask, QComboBox* combo);
    static quint32 swapByteOrder(quint32 value);

signals:
    void getConfig(int nType, char* pConfig, int nSize);
    void saveConfig(int nType, char* pConfig, int nSize);

public slots:
    virtual void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig);
    virtual void onSaveConfig();
    virtual void onNotifyUpdateResult(int nType, int nResult);
    virtual void onNotifySavedResult(int nType, int nResult);

protected:
    void showEvent(QShowEvent* event) override;

    // Takes a reply into the block when it is for this page's id and the selected device and
    // channel; false (nothing changes) otherwise.
    bool acceptReply(int nType, long lDeviceID, int nChannel, const char* pConfig);
    // A read or write on this page's behalf: its reply, failure or result comes back to this
    // page only. `getConfig`/`saveConfig` are emitted for whoever watches the page.
    void requestRead(int id, char* block, int size);
    void requestWrite(int id, char* block, int size);

private:
    void allocate(int id, int size);
    void attachWindow();

    int m_id = 0;
    QPointer<CDeviceConfigWidget> m_window;
    ConfigSelection m_ownSelection;
    QByteArray m_block;
    bool m_loaded = false;
    long m_loadedDevice = 0;
    int m_loadedChannel = 0;
};
