# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program against a CUPS server of its own, never the machine's printers: a cupsd
in a scratch folder on a socket of its own (CUPS_SERVER), that keeps every submitted
document (CUPS_SPOOL), with five queues:

  pdf        cups-pdf's driver, whose printable area is the whole A4 sheet
  margins    the same driver with a printable area 18 pt from the left, 12 from the
             right, 36 from the top and 30 from the bottom
  rejecting  does not accept jobs
  stopped    accepts jobs but does not print them
  failing    its device cannot be written: the job aborts and the queue stops
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"


def main():
    root = tempfile.mkdtemp(prefix="kalvendo-cups-")
    os.chmod(root, 0o755)
    for sub in ("spool", "cache", "state", "log", "tmp", "ppd"):
        os.mkdir(os.path.join(root, sub))
        os.chmod(os.path.join(root, sub), 0o777)
    socket = os.path.join(root, "cups.sock")
    with open(os.path.join(root, "cupsd.conf"), "w") as f:
        f.write(f"""Listen {socket}
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
ErrorPolicy stop-printer
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
""")
    with open(os.path.join(root, "cups-files.conf"), "w") as f:
        f.write(f"""FileDevice Yes
RequestRoot {root}/spool
CacheDir {root}/cache
StateDir {root}/state
TempDir {root}/tmp
ServerRoot {root}
AccessLog {root}/log/access_log
ErrorLog {root}/log/error_log
PageLog {root}/log/page_log
Sandboxing Relaxed
""")
    with open(PPD) as f:
        ppd = f.read()
    margins = re.sub(r'\*ImageableArea A4/A4: "[^"]*"', '*ImageableArea A4/A4: "18 30 583 806"', ppd)
    margins_ppd = os.path.join(root, "ppd", "margins.ppd")
    with open(margins_ppd, "w") as f:
        f.write(margins)

    env = dict(os.environ, CUPS_SERVER=socket, CUPS_SPOOL=os.path.join(root, "spool"))
    cupsd = subprocess.Popen(["cupsd", "-f", "-c", os.path.join(root, "cupsd.conf"),
                              "-s", os.path.join(root, "cups-files.conf")],
                             env=env, start_new_session=True)
    try:
        deadline = time.monotonic() + 15
        # lpstat -r ends with 0 either way; only its words, in English, tell.
        while b"scheduler is running" not in subprocess.run(
                ["lpstat", "-r"], env=dict(env, LC_ALL="C"), capture_output=True).stdout:
            if cupsd.poll() is not None or time.monotonic() > deadline:
                print("cupsd did not start", file=sys.stderr)
                return 1
            time.sleep(0.1)

        def admin(*args):
            done = subprocess.run(["lpadmin", *args], env=env, capture_output=True, text=True)
            if done.returncode != 0:
                raise RuntimeError(f"lpadmin {' '.join(args)}: {done.stderr.strip()}")

        admin("-p", "pdf", "-E", "-v", "file:///dev/null", "-P", PPD)
        admin("-p", "margins", "-E", "-v", "file:///dev/null", "-P", margins_ppd)
        admin("-p", "rejecting", "-E", "-v", "file:///dev/null", "-P", PPD)
        subprocess.run(["cupsreject", "rejecting"], env=env, check=True)
        admin("-p", "stopped", "-E", "-v", "file:///dev/null", "-P", PPD)
        subprocess.run(["cupsdisable", "stopped"], env=env, check=True)
        admin("-p", "failing", "-E", "-v", "file:///nonexistent/folder/out", "-P", PPD)
        admin("-d", "pdf")
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        os.killpg(cupsd.pid, signal.SIGTERM)
        try:
            cupsd.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(cupsd.pid, signal.SIGKILL)
            cupsd.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
