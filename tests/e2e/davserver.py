"""What the sync tests share: a private session bus with an unlocked keyring, and the CalDAV
servers on loopback (Radicale with one htpasswd login, Xandikos without)."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def in_own_keyring(script):
    """Runs `script` again inside a private session bus with an unlocked keyring (once)."""
    if os.environ.get("HORALUNE_SYNC_KEYRING"):
        return
    home = tempfile.mkdtemp(prefix="horalune-sync-home.")
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), HORALUNE_SYNC_KEYRING="1")
    cmd = ("printf '\\n' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
           "exec /usr/bin/python3 \"$0\" \"$@\"")
    r = subprocess.run(["dbus-run-session", "--", "sh", "-c", cmd, os.path.abspath(script)] + sys.argv[1:], env=env)
    shutil.rmtree(home, ignore_errors=True)
    sys.exit(r.returncode)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_port(port):
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return
        except OSError:
            time.sleep(0.1)


def radicale(folder, port, user, password):
    """Radicale on loopback with one htpasswd login, storing into `folder`."""
    with open(os.path.join(folder, "users"), "w") as f:
        f.write("%s:%s\n" % (user, password))
    with open(os.path.join(folder, "config"), "w") as f:
        f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = htpasswd\nhtpasswd_filename = %s\n"
                "htpasswd_encryption = plain\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = %s\n"
                "[logging]\nlevel = warning\n" % (port, os.path.join(folder, "users"), os.path.join(folder, "store")))
    with open(os.path.join(folder, "server.log"), "w") as log:
        return subprocess.Popen(["/usr/bin/python3", "-m", "radicale", "--config", os.path.join(folder, "config")],
                                stdout=subprocess.DEVNULL, stderr=log)


def xandikos(folder, port, user):
    """Xandikos, which asks no password: the client then sends none."""
    with open(os.path.join(folder, "server.log"), "w") as log:
        return subprocess.Popen(["xandikos", "-d", os.path.join(folder, "store"), "-l", "127.0.0.1", "-p", str(port),
                                 "--defaults", "--current-user-principal", "/%s/" % user],
                                stdout=subprocess.DEVNULL, stderr=log)
