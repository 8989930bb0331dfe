#!/usr/bin/python3
"""Loopback RTSP server for the ONVIF personality of devicesim and for tests.

Serves /ch<N>/main (704x576, or --main-size) and /ch<N>/sub (352x288) for every channel: a
moving test picture in H.264 (or, with --video, H.265, MJPEG, or MPEG-4 Part 2 and MPEG-2 from
FFmpeg's encoders as older cameras send; --h265 is --video h265) at 25 pictures a second (or
--rate) and a 1 kHz tone, both live: 8 kHz A-law, or with --audio 8 kHz mu-law, 16 kHz AAC-LC
(mpeg4-generic) or Opus. --bframes sends B-pictures (H.264 of --profile main or high, and H.265),
out of order with their own times, as many cameras do. --sar tells the pictures'
sample aspect ratio in the stream (as D1 and CIF recorders do, 12/11 for PAL), --interlaced
sends H.264 of interlaced pictures (a recorder's analog channels). Clients must authenticate
with HTTP Digest (with --basic: Basic alone, as some cameras ask); with --udp-only SETUP
refuses interleaved TCP. --address may be any loopback address (127.0.0.2 for a second host).
Prints "ready" once it listens.

Needs Debian's python3 with python3-gi, gir1.2-gst-rtsp-server-1.0 and the GStreamer
plug-ins (base, good, ugly for x264enc, bad for x265enc), and FFmpeg's program for MPEG-4 and MPEG-2.
"""
import argparse
import signal
import subprocess
import sys
import threading

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

ROLE = "viewer"


ENCODERS = {
    "h264": "x264enc tune=zerolatency speed-preset=ultrafast key-int-max={keys} bitrate=400{interlaced}{bframes} "
            "! video/x-h264,profile={profile} ! rtph264pay name=pay0 pt=96 config-interval=-1",
    "h265": "x265enc {tune}speed-preset=ultrafast key-int-max={keys} bitrate=400{bframes} "
            "! video/x-h265,profile=main ! rtph265pay name=pay0 pt=96 config-interval=-1",
    "mjpeg": "jpegenc quality=60 ! rtpjpegpay name=pay0 pt=26",
}


# Encodings FFmpeg's own encoders make, as old cameras and encoders send them: its encoder and
# output format, and what reads the output and sends it.
FFMPEG_ENCODERS = {
    "mpeg4": ("mpeg4", "m4v", "video/mpeg,mpegversion=4,systemstream=false ! mpeg4videoparse "
              "! rtpmp4vpay name=pay0 pt=96 config-interval=1"),
    "mpeg2": ("mpeg2video", "mpeg2video", "video/mpeg,mpegversion=2,systemstream=false ! mpegvideoparse "
              "! rtpmpvpay name=pay0 pt=32"),
}


def serve_ffmpeg(factory, video, width, height, sar, rate, encoders):
    """Feeds each pipeline of `factory` a live picture from FFmpeg's own encoder. GStreamer's
    wrapper of FFmpeg's encoders refuses the server pipeline's times (and may be missing), so
    FFmpeg runs whole, paced to real time, one process for each pipeline's life."""
    codec, form, _ = FFMPEG_ENCODERS[video]
    command = ["ffmpeg", "-loglevel", "error", "-re", "-f", "lavfi",
               "-i", f"testsrc2=size={width}x{height}:rate={rate}", "-vf", f"setsar={sar}",
               "-c:v", codec, "-q:v", "5", "-g", str(key_interval(rate)), "-bf", "0", "-f", form, "pipe:1"]

    def configure(_factory, media):
        source = media.get_element().get_by_name("ffmpegsrc")
        # The server seeks to the start of a PLAY's range; a live picture is where it is.
        source.connect("seek-data", lambda _source, _offset: True)
        encoder = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        encoders.append(encoder)

        def pump():
            while True:
                chunk = encoder.stdout.read1(65536)
                if not chunk or source.emit("push-buffer", Gst.Buffer.new_wrapped(chunk)) != Gst.FlowReturn.OK:
                    break
            encoder.kill()
            encoder.wait()
            encoders.remove(encoder)

        threading.Thread(target=pump, daemon=True).start()
        media.connect("unprepared", lambda _media: encoder.kill())

    factory.connect("media-configure", configure)


# The audio each path carries, as cameras send it: payloader and the encoder before it.
AUDIO = {
    "alaw": "audio/x-raw,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1 pt=8",
    "mulaw": "audio/x-raw,rate=8000,channels=1 ! mulawenc ! rtppcmupay name=pay1 pt=0",
    "aac": "audio/x-raw,rate=16000,channels=1 ! voaacenc bitrate=32000 ! rtpmp4gpay name=pay1 pt=97",
    "opus": "audio/x-raw,rate=48000,channels=1 ! opusenc ! rtpopuspay name=pay1 pt=98",
}


def key_interval(rate):
    # A key frame a second (at least every 25 pictures), so a client that joins a running
    # stream starts within a second whatever the rate.
    return max(1, min(rate, 25))


def b_pictures(video, count):
    """The encoder's settings for `count` B-pictures between references (0: none), as cameras
    with H.264 main or high profile and H.265 send them: out of order, each with its own time."""
    if count == 0:
        return ""
    if video == "h265":
        # Its low-latency tuning turns B-pictures off whatever follows.
        return f" option-string=bframes={count}:b-adapt=0"
    return f" bframes={count} b-adapt=false"


def pipeline(width, height, video="h264", sar="1/1", interlaced=False, pattern="ball", rate=25, audio="alaw",
             bframes=0, profile=""):
    if video in FFMPEG_ENCODERS:
        # Stamped with the clock as the pictures come, so that the server sends them as they come.
        source = ("appsrc name=ffmpegsrc is-live=true do-timestamp=true format=time stream-type=seekable "
                  f"caps={FFMPEG_ENCODERS[video][2]}")
    else:
        profile = profile or ("main" if interlaced or bframes else "baseline")
        encoder = ENCODERS[video].format(interlaced=" interlaced=true" if interlaced else "", profile=profile,
                                         keys=key_interval(rate), bframes=b_pictures(video, bframes),
                                         tune="" if bframes else "tune=zerolatency ")
        raw = f"video/x-raw,format=I420,width={width},height={height},pixel-aspect-ratio={sar}"
        if interlaced:
            # Fields of a picture moving at 50 per second, woven into 25 interlaced pictures.
            raw += ",framerate=50/1 ! interlace field-pattern=1:1 ! video/x-raw,interlace-mode=interleaved"
        else:
            raw += f",framerate={rate}/1"
        source = f"videotestsrc is-live=true pattern={pattern} ! {raw} ! {encoder}"
    return (f"( {source} "
            "audiotestsrc is-live=true wave=sine freq=1000 volume=0.5 samplesperbuffer=320 "
            f"! audioconvert ! audioresample ! {AUDIO[audio]} )")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--channels", type=int, default=1)
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="admin")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--h265", action="store_true", help="the same as --video h265")
    parser.add_argument("--video", choices=sorted(ENCODERS) + sorted(FFMPEG_ENCODERS), default="h264")
    parser.add_argument("--sar", default="1/1", help="sample aspect ratio N/D of the pictures")
    parser.add_argument("--interlaced", action="store_true", help="interlaced H.264")
    parser.add_argument("--pattern", default="ball", help="videotestsrc pattern (smpte: bars to the edges)")
    parser.add_argument("--basic", action="store_true")
    parser.add_argument("--rate", type=int, default=25, help="pictures a second (1..60)")
    parser.add_argument("--main-size", default="704x576", help="WIDTHxHEIGHT of the main streams")
    parser.add_argument("--audio", choices=sorted(AUDIO), default="alaw")
    # Refuses interleaved TCP in SETUP, as cameras that stream over UDP alone do.
    parser.add_argument("--udp-only", action="store_true")
    parser.add_argument("--bframes", type=int, default=0, help="B-pictures between references (H.264, H.265)")
    parser.add_argument("--profile", choices=["baseline", "main", "high"], help="H.264 profile")
    args = parser.parse_args()
    if not 1 <= args.channels <= 64 or not 1 <= args.port <= 65535:
        parser.error("--channels is 1..64 and --port 1..65535")
    if not 1 <= args.rate <= 60:
        parser.error("--rate is 1..60")
    if args.interlaced and args.rate != 25:
        parser.error("--interlaced sends 25 pictures a second")
    try:
        main_width, main_height = (int(side) for side in args.main_size.split("x"))
    except ValueError:
        parser.error("--main-size is WIDTHxHEIGHT")
    if not (16 <= main_width <= 7680 and 16 <= main_height <= 4320):
        parser.error("--main-size is 16x16..7680x4320")
    if args.h265:
        args.video = "h265"
    sar = args.sar.split("/")
    if len(sar) != 2 or not all(part.isdigit() and 0 < int(part) <= 255 for part in sar):
        parser.error("--sar is N/D, each 1..255")
    if not args.pattern.replace("-", "").isalnum():
        parser.error("--pattern is a videotestsrc pattern name")
    if args.interlaced and args.video != "h264":
        parser.error("--interlaced is for --video h264")
    if not 0 <= args.bframes <= 4 or (args.bframes and args.video not in ("h264", "h265")):
        parser.error("--bframes is 0..4, for --video h264 or h265")
    if args.profile and args.video != "h264":
        parser.error("--profile is for --video h264")
    if args.bframes and args.profile == "baseline":
        parser.error("the baseline profile has no B-pictures")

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
    encoders = []
    for channel in range(1, args.channels + 1):
        for name, width, height in (("main", main_width, main_height), ("sub", 352, 288)):
            factory = GstRtspServer.RTSPMediaFactory()
            factory.set_launch(pipeline(width, height, args.video, args.sar, args.interlaced, args.pattern, args.rate,
                                        args.audio, args.bframes, args.profile or ""))
            if args.video in FFMPEG_ENCODERS:
                serve_ffmpeg(factory, args.video, width, height, args.sar, args.rate, encoders)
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
    for encoder in list(encoders):
        encoder.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
