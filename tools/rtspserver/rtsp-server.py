#!/usr/bin/python3
"""Loopback RTSP server for the ONVIF personality of devicesim and for tests.

Serves /ch<N>/main (704x576) and /ch<N>/sub (352x288) for every channel: a moving test
picture in H.264 (or H.265 with --h265) and a 1 kHz tone, both live: 8 kHz A-law, or with
--audio 8 kHz mu-law, 16 kHz AAC-LC (mpeg4-generic) or Opus. Clients must authenticate with
HTTP Digest (with --basic: Basic alone, as some cameras ask); with --udp-only SETUP refuses
interleaved TCP. --address may be any loopback address (127.0.0.2 for a second host). Prints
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


# The audio each path carries, as cameras send it: payloader and the encoder before it.
AUDIO = {
    "alaw": "audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1 pt=8",
    "mulaw": "audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1 pt=0",
    "aac": "audio/x-raw,rate=16000,channels=1 ! voaacenc bitrate=32000 ! rtpmp4gpay name=pay1 pt=97",
    "opus": "audio/x-raw,rate=48000,channels=1 ! opusenc ! rtpopuspay name=pay1 pt=98",
}


def pipeline(width, height, h265, audio="alaw"):
    if h265:
        video = ("x265enc tune=zerolatency speed-preset=ultrafast key-int-max=25 bitrate=400 "
                 "! video/x-h265,profile=main ! rtph265pay name=pay0 pt=96 config-interval=-1")
    else:
        video = ("x264enc tune=zerolatency speed-preset=ultrafast key-int-max=25 bitrate=400 "
                 "! video/x-h264,profile=baseline ! rtph264pay name=pay0 pt=96 config-interval=-1")
    return ("( videotestsrc is-live=true pattern=ball "
            f"! video/x-raw,width={width},height={height},framerate=25/1 ! {video} "
            "audiotestsrc is-live=true wave=sine freq=1000 volume=0.5 samplesperbuffer=320 "
            f"! audioconvert ! audioresample ! {AUDIO[audio]} )")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--channels", type=int, default=1)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="admin")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--h265", action="store_true")
    parser.add_argument("--basic", action="store_true")
    parser.add_argument("--audio", choices=sorted(AUDIO), default="alaw")
    # Refuses interleaved TCP in SETUP, as cameras that stream over UDP alone do.
    parser.add_argument("--udp-only", action="store_true")
    args = parser.parse_args()
    if not 1 <= args.channels <= 64 or not 1 <= args.port <= 65535:
        parser.error("--channels is 1..64 and --port 1..65535")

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
        for name, width, height in (("main", 704, 576), ("sub", 352, 288)):
            factory = GstRtspServer.RTSPMediaFactory()
            factory.set_launch(pipeline(width, height, args.h265, args.audio))
            # One encoder per path however many clients watch it; but where SETUP over TCP is
            # refused, the client comes back at once for UDP, and a shared media still being
            # torn down after the first session would answer it 503.
            factory.set_shared(not args.udp_only)
            if args.udp_only:
                factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP)
            else:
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
