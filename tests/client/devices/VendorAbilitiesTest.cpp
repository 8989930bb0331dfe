// Each row of the vendor table against what the library does with a device of that vendor. The
// GUI offers an operator what the row says, so a row that promises what the library refuses (or
// hides what it does) is a menu entry that fails or a feature nobody can reach. The devices of
// every vendor are added to one list, each a personality of the one simulated recorder reached
// by a loopback name of its own (the library keeps one device per address).
#include "ConfigureFixture.h"

#include "devices/CDevControlMdl.h"
#include "devices/ISocketInterFace.h"

#include "api/PelkVendors.h"

#include <QDir>

namespace {

class VendorAbilities : public ConfigureFixture
{
protected:
    CDeviceSimulator::Options SimOptions() const override { return EveryVendorOptions(); }
    void RegisterMoreModules() override { CDevControlMdl::Register(DevCtrlParts()); }

    // The vendor's device, logged in; the fixture's own device is the maker's.
    int LoggedIn(Pelk_VendorType vendor)
    {
        const char* address = nullptr;
        int port = 0;
        switch (vendor) {
        case PELK_VENDOR_MAKER:
            return m_device;
        case PELK_VENDOR_ONVIF:
            address = "localhost";
            port = m_sim.OptionPort(QStringLiteral("--onvif-port"));
            break;
        case PELK_VENDOR_HCNET:
            address = "127.1";
            port = m_sim.OptionPort(QStringLiteral("--hcnet-port"));
            break;
        case PELK_VENDOR_DHNET:
            address = "127.0.1";
            port = m_sim.OptionPort(QStringLiteral("--dhnet-port"));
            break;
        }
        const int id = Pelk_Client_AddDeviceByIP(address, port, "admin", "admin", vendor, address, 0);
        if (id <= 0)
            return id;
        const bool in =
            WaitEvent([id](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == id && e.c == 1; });
        return in ? id : 0;
    }

    // The result of a request's one report: the first event from `from` on that `match`es.
    ConfigEvent Report(std::size_t from, const std::function<bool(const ConfigEvent&)>& match)
    {
        ConfigEvent got;
        got.type = -1;
        WaitEvent(match, from, &got);
        return got;
    }

    ConfigEvent Ptz(int device, int code, int command)
    {
        ModuleMessage msg;
        msg.code = code;
        msg.SetInt(Slot::Device, device);
        msg.SetInt(PtzSlot::Command, command);
        msg.SetInt(PtzSlot::Number, 5);
        const std::size_t from = EventCount();
        EXPECT_EQ(Post(msg), 1);
        return Report(from, [device](const ConfigEvent& e) { return e.type == 3 && e.kind == 18 && e.a == device; });
    }
};

} // namespace

TEST_F(VendorAbilities, EachRowSaysWhatTheLibraryDoesWithItsVendorsDevice)
{
    // Every vendor the library says can be added has a row (bit 7 names no vendor).
    const int offered = Pelk_Client_GetVendorCap() & ~(1 << 7);
    for (int code = 0; code < 31; ++code) {
        if (offered & (1 << code)) {
            EXPECT_NE(Pelk_VendorOf(code), nullptr) << "vendor " << code;
        }
    }

    for (const Pelk_VendorAbilities& row : kPelkVendors) {
        SCOPED_TRACE(row.name);
        const auto has = [&row](Pelk_VendorAbility ability) { return (row.abilities & ability) != 0; };
        ASSERT_EQ((offered & (1 << row.code)) != 0, has(PELK_CAN_BE_ADDED));
        const int device = LoggedIn(row.code);
        ASSERT_GT(device, 0) << "a vendor that can be added logs in";
        Pelk_DeviceInfo record;
        ASSERT_TRUE(CClientContext::Existing()->GetDeviceInfo(device, record));

        // The clock: done exactly where the row says the device takes it.
        std::size_t from = EventCount();
        ASSERT_EQ(Pelk_Client_SycDeviceTime(device), 1);
        const ConfigEvent time = Report(from, [device](const ConfigEvent& e) {
            return Pelk_EventCode(e.type, e.kind) == PELK_EVENT_TIME_SYNC_DONE && e.a == device;
        });
        ASSERT_NE(time.type, -1) << "the sync is reported";
        EXPECT_EQ(time.c, has(PELK_CAN_SYNC_TIME) ? 1 : 0);

        // PTZ: a move of the head, then a preset.
        EXPECT_EQ(Ptz(device, REQ_PTZ_DIRECTION, 2).p1, row.ptz != Pelk_PtzSupport::None ? 0 : -1);
        EXPECT_EQ(Ptz(device, REQ_PTZ_SET_PRESET, 17).p1, row.ptz == Pelk_PtzSupport::Complete ? 0 : -1);
        // What the export answers before a request is queued follows the same row.
        EXPECT_EQ(
            ISocketInterFace::DeviceSupports(CClientContext::Existing(), device, ISocketInterFace::Feature::PtzMove),
            row.ptz != Pelk_PtzSupport::None);

        // Configuration: a block read (1 read, 0 refused).
        std::vector<char> block(2980);
        from = EventCount();
        ASSERT_EQ(Pelk_Client_GetDeviceConfig(device, 0, 10, block.data(), static_cast<int>(block.size()), 0), 1);
        const ConfigEvent read = Report(
            from, [device](const ConfigEvent& e) { return e.type == 4 && e.kind == 0 && e.a == device && e.c == 10; });
        ASSERT_NE(read.type, -1) << "the read is answered";
        EXPECT_EQ(read.d, has(PELK_CAN_CONFIGURE) ? 1 : 0);

        // Upgrade: refused as unsupported before anything reaches the device, or tried.
        from = EventCount();
        const QByteArray image = QDir(m_base.Path()).filePath(QStringLiteral("no-image.bin")).toUtf8();
        ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(device, image.constData(), 0, 0), 1);
        const ConfigEvent upgrade =
            Report(from, [device](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == device; });
        ASSERT_NE(upgrade.type, -1) << "the upgrade is answered";
        EXPECT_EQ(upgrade.p2 == PELK_ERR_NOT_SUPPORTED, !has(PELK_CAN_UPGRADE)) << "error " << upgrade.p2;

        // A span of time is refused at once by a connection that fetches whole files only.
        if (!has(PELK_CAN_DOWNLOAD_BY_TIME)) {
            ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(record.DeviceType, record.Vendor);
            ASSERT_NE(connection, nullptr);
            char name[128] = {};
            const QByteArray target = QDir(m_base.Path()).filePath(QStringLiteral("span.h264")).toUtf8();
            EXPECT_LE(connection->DownLoadByTime(record.loginHandle, 0, 1700000000, 1700000060, name, sizeof name,
                                                 target.constData(), nullptr, nullptr, nullptr),
                      0);
        }
    }
}
