#!/usr/bin/python3
"""Loopback RTSP server for the ONVIF personality of devicesim and for tests.

Serves /ch<N>/main (704x576, or --main-size) and /ch<N>/sub (352x288) for every channel: a
moving test picture in H.264 (or H.265 with --h265) at 25 pictures a second (or --rate) and an
8 kHz A-law 1 kHz tone, both live. Clients
must authenticate with HTTP Digest (with --basic: Basic alone, as some cameras ask). Prints
"ready" once it listens.

Needs Debian's python3 with python3-gi, gir1.2-gst-rtsp-server-1.0 and the GStreamer
plug-ins (base, good, ugly for x264enc, bad for x265enc).
"""
import argparse
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

ROLE = "viewer"


def pipeline(width, height, h265, rate):
    # A key frame a second (at least every 25 pictures), so a client that joins a running
    # stream starts within a second whatever the rate.
    keys = max(1, min(rate, 25))
    if h265:
        video = (f"x265enc tune=zerolatency speed-preset=ultrafast key-int-max={keys} bitrate=400 "
                 "! video/x-h265,profile=main ! rtph265pay name=pay0 pt=96 config-interval=-1")
    else:
        video = (f"x264enc tune=zerolatency speed-preset=ultrafast key-int-max={keys} bitrate=400 "
                 "! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=-1")
    return ("( videotestsrc is-live=true pattern=ball "
            f"! video/x-raw,width={width},height={height},framerate={rate}/1 ! {video} "
            "audiotestsrc is-live=true wave=sine freq=1000 volume=0.5 samplesperbuffer=320 "
            "! audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1 pt=8 )")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--channels", type=int, default=1)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="admin")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--h265", action="store_true")
    parser.add_argument("--basic", action="store_true")
    parser.add_argument("--rate", type=int, default=25, help="pictures a second (1..60)")
    parser.add_argument("--main-size", default="704x576", help="WIDTHxHEIGHT of the main streams")
    args = parser.parse_args()
    if not 1 <= args.channels <= 64 or not 1 <= args.port <= 65535:
        parser.error("--channels is 1..64 and --port 1..65535")
    if not 1 <= args.rate <= 60:
        parser.error("--rate is 1..60")
    try:
        main_width, main_height = (int(side) for side in args.main_size.split("x"))
    except ValueError:
        parser.error("--main-size is WIDTHxHEIGHT")
    if not (16 <= main_width <= 7680 and 16 <= main_height <= 4320):
        parser.error("--main-size is 16x16..7680x4320")

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address(args.address)
    server.set_service(str(args.port))

    auth = GstRtspServer.RTSPAuth()
    token = GstRtspServer.RTSPToken()
    token.set_string(GstRtspServer.RTSP_TOKEN_MEDIA_FACTORY_ROLE, ROLE)
    if args.basic:
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
        auth.add_basic(GstRtspServer.RTSPAuth.make_basic(args.user, args.password), token)
    else:
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
        auth.add_digest(args.user, args.password, token)
    server.set_auth(auth)

    role = Gst.Structure.new_from_string(
        f"{ROLE}, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")
    mounts = server.get_mount_points()
    for channel in range(1, args.channels + 1):
        for name, width, height in (("main", main_width, main_height), ("sub", 352, 288)):
            factory = GstRtspServer.RTSPMediaFactory()
            factory.set_launch(pipeline(width, height, args.h265, args.rate))
            # One encoder per path however many clients watch it.
            factory.set_shared(True)
            factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP | GstRtsp.RTSPLowerTrans.UDP)
            factory.add_role_from_structure(role)
            mounts.add_factory(f"/ch{channel}/{name}", factory)

    if server.attach(None) == 0:
        print(f"rtsp-server: cannot listen on {args.address}:{args.port}", file=sys.stderr)
        return 2
    loop = GLib.MainLoop()
    for sig in (signal.SIGINT, signal.SIGTERM):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, loop.quit)
    print("ready", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
