"""Runs the built standalone program under the test's X display, with its home and config folders in a
temporary folder, and checks it from outside: the X server's view of its window, its settings file, its
exit status and, with a JACK server of the test's own, its JACK ports.

usage: standalone_program.py <program> <close-request helper> <scenario>
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

PROGRAM, CLOSE_REQUEST, SCENARIO = sys.argv[1:4]
CONTENT_SIZE = (1140, 660)
DEFAULT_KEY, DEFAULT_BPM = 0, 92.0

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
JUCE_XML_MAGIC = 0x21324356


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


# JUCE's MemoryBlock text form: "<size>.<6-bit groups, least significant bits first>".
def juce_base64_encode(data):
    value = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range(chars)))


def juce_base64_decode(text):
    size, _, body = text.partition(".")
    value = sum(JUCE_BASE64.index(c) << (6 * i) for i, c in enumerate(body))
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


# The processor's state as JUCE's holder stores it: XML behind JUCE's binary header.
def processor_state(attributes):
    text = ET.tostring(ET.Element("VornState", {k: str(v) for k, v in attributes.items()}), encoding="utf-8")
    return juce_base64_encode(JUCE_XML_MAGIC.to_bytes(4, "little") + len(text).to_bytes(4, "little") + text + b"\0")


def read_processor_state(text):
    data = juce_base64_decode(text)
    check(int.from_bytes(data[:4], "little") == JUCE_XML_MAGIC, "the saved processor state has no XML header")
    length = int.from_bytes(data[4:8], "little")
    return ET.fromstring(data[8:8 + length].decode("utf-8")).attrib


class Sandbox:
    def __init__(self, root):
        self.home = os.path.join(root, "home")
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        JACK_NO_START_SERVER="1")
        self.settings_file = os.path.join(self.home, ".config", "Zolva", "Vorn", "Vorn.settings")
        self.logs = root
        os.makedirs(self.home)

    def write_settings(self, values=None, raw=None):
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        if raw is None:
            document = ET.Element("PROPERTIES")
            for name, value in values.items():
                entry = ET.SubElement(document, "VALUE", name=name)
                if isinstance(value, ET.Element):
                    entry.append(value)
                else:
                    entry.set("val", value)
            raw = ET.tostring(document, encoding="utf-8")
        with open(self.settings_file, "wb") as f:
            f.write(raw)

    def read_settings(self):
        check(os.path.isfile(self.settings_file), "no settings file at " + self.settings_file)
        values = {}
        for entry in ET.parse(self.settings_file).getroot().iter("VALUE"):
            children = list(entry)
            values[entry.get("name")] = children[0] if children else entry.get("val")
        return values


class Program:
    started = []

    def __init__(self, sandbox):
        Program.started.append(self)
        self.log_path = os.path.join(sandbox.logs, "program-%d.log" % len(Program.started))
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([PROGRAM], env=sandbox.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = wait_for("the program's window", self.find_window)

    def find_window(self):
        check(self.process.poll() is None, "the program ended with status %s before its window showed"
              % self.process.returncode)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def geometry(self):
        info = subprocess.run(["xwininfo", "-id", self.window], capture_output=True, text=True, check=True).stdout
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def property_text(self, name):
        return subprocess.run(["xprop", "-id", self.window, "-notype", name],
                              capture_output=True, text=True, check=True).stdout

    def request_close(self):
        check(subprocess.run([CLOSE_REQUEST, self.window]).returncode == 0, "the close request was not delivered")

    def wait_for_exit(self):
        try:
            return self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def screen_size():
    info = subprocess.run(["xwininfo", "-root"], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Width:\s+(\d+)", info).group(1)), int(re.search(r"Height:\s+(\d+)", info).group(1))


def check_window(program):
    title = program.property_text("WM_NAME")
    check('= "Vorn"' in title, "the window's title is not Vorn: " + title.strip())

    x, y, width, height = program.geometry()
    check((width, height) == CONTENT_SIZE, "the client area is %dx%d" % (width, height))
    screen_width, screen_height = screen_size()
    check(abs(x - (screen_width - width) // 2) <= 1 and abs(y - (screen_height - height) // 2) <= 1,
          "the window is not centred: it is at %d,%d" % (x, y))

    icon = re.search(r"Icon \((\d+) x (\d+)\)", program.property_text("_NET_WM_ICON"))
    check(icon is not None and icon.groups() == ("128", "128"), "the window has no 128 x 128 icon")


def check_exit_wrote_audio_setup(program, sandbox):
    status = program.wait_for_exit()
    check(status == 0, "the program exited with status %d" % status)
    settings = sandbox.read_settings()
    check("audioSetup" in settings, "the settings file holds no audioSetup: %s" % sorted(settings))
    return settings


def scenario_close_request(sandbox):
    program = Program(sandbox)
    check_window(program)
    program.request_close()
    check_exit_wrote_audio_setup(program, sandbox)


def scenario_terminate_signal(sandbox):
    program = Program(sandbox)
    program.process.send_signal(signal.SIGTERM)
    check_exit_wrote_audio_setup(program, sandbox)


def scenario_forgets_processor_state(sandbox):
    audio_setup = ET.Element("DEVICESETUP", deviceType="ALSA", audioOutputDeviceName="", audioInputDeviceName="")
    sandbox.write_settings({"audioSetup": audio_setup,
                            "filterState": processor_state({"key": 7, "bpm": 140.0, "lengthBars": 4})})
    program = Program(sandbox)

    settings = sandbox.read_settings()
    check("filterState" not in settings, "filterState is still in the settings file after the start")
    check(settings.get("audioSetup") is not None and settings["audioSetup"].get("deviceType") == "ALSA",
          "the start lost the audio setup")

    program.request_close()
    state = read_processor_state(check_exit_wrote_audio_setup(program, sandbox)["filterState"])
    check(int(state["key"]) == DEFAULT_KEY and float(state["bpm"]) == DEFAULT_BPM and int(state["lengthBars"]) == 8,
          "the processor did not start from its defaults: %s" % state)


def scenario_corrupt_settings(sandbox):
    sandbox.write_settings(raw=b"\x00\x17<PROPERTIES><VALUE name=\"filterState\" val=\"9.broken")
    program = Program(sandbox)
    program.request_close()
    settings = check_exit_wrote_audio_setup(program, sandbox)
    check(set(settings) == {"audioSetup", "shouldMuteInput", "windowX", "windowY", "filterState"},
          "the corrupt file did not start as empty: %s" % sorted(settings))


def scenario_two_copies(sandbox):
    first = Program(sandbox)
    try:
        second = Program(sandbox)
        check(second.window != first.window, "the two copies share one window")
        second.request_close()
        check(second.wait_for_exit() == 0, "the second copy did not exit cleanly")
    finally:
        first.request_close()
    check(first.wait_for_exit() == 0, "the first copy did not exit cleanly")


class JackServer:
    def __init__(self, sandbox):
        self.name = "vorn-test-%d" % os.getpid()
        self.env = dict(sandbox.env, JACK_DEFAULT_SERVER=self.name)
        sandbox.env = self.env
        self.log = open(os.path.join(sandbox.logs, "jackd.log"), "wb")
        self.process = subprocess.Popen(["jackd", "--no-realtime", "-n", self.name, "-d", "dummy",
                                         "-r", "48000", "-p", "256", "-P", "2", "-C", "2"],
                                        env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for("the JACK server", lambda: self.ports() is not None)

    def ports(self, *options):
        result = subprocess.run(["jack_lsp", *options], env=self.env, capture_output=True, text=True)
        return result.stdout if result.returncode == 0 and "system:playback_1" in result.stdout else None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def scenario_jack(sandbox):
    server = JackServer(sandbox)
    try:
        sandbox.write_settings({"audioSetup": ET.Element("DEVICESETUP", deviceType="JACK", audioOutputDeviceName="system",
                                                         audioInputDeviceName="", audioDeviceRate="48000.0",
                                                         audioDeviceBufferSize="256")})
        program = Program(sandbox)
        wait_for("the program's JACK ports", lambda: "Vorn:out_1" in (server.ports() or ""))
        connections = server.ports("-c")
        for channel in ("1", "2"):
            check(re.search(r"^Vorn:out_%s\n\s+system:playback_%s$" % (channel, channel), connections, re.M),
                  "Vorn:out_%s is not connected to the system playback port:\n%s" % (channel, connections))
        program.request_close()
        setup = check_exit_wrote_audio_setup(program, sandbox)["audioSetup"]
        check(setup.get("deviceType") == "JACK", "the program did not keep the JACK device")
    finally:
        server.stop()


SCENARIOS = {
    "close-request": scenario_close_request,
    "terminate-signal": scenario_terminate_signal,
    "forgets-processor-state": scenario_forgets_processor_state,
    "corrupt-settings": scenario_corrupt_settings,
    "two-copies": scenario_two_copies,
    "jack": scenario_jack,
}


def hold_window_manager_atoms():
    holder = subprocess.Popen([CLOSE_REQUEST, "hold"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    check(holder.stdout.readline().strip() == b"ready", "cannot reach the X display")
    return holder


def main():
    with tempfile.TemporaryDirectory(prefix="vorn-standalone-") as root:
        sandbox = Sandbox(root)
        atoms = hold_window_manager_atoms()
        try:
            SCENARIOS[SCENARIO](sandbox)
        except Failure as failure:
            for program in Program.started:
                program.stop()
            print("FAILED: %s" % failure, file=sys.stderr)
            for log in sorted(f for f in os.listdir(root) if f.endswith(".log")):
                print("--- %s" % log, file=sys.stderr)
                with open(os.path.join(root, log), errors="replace") as f:
                    print(f.read()[-3000:], file=sys.stderr)
            return 1
        finally:
            for program in Program.started:
                program.stop()
            atoms.stdin.close()
            atoms.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
