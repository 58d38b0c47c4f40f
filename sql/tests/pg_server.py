# SPDX-License-Identifier: MIT
"""A PostgreSQL server of its own for the tests: the extension installed from the build into a
private copy of the server's folders, a cluster made by initdb in a temporary folder, started
by pg_ctl on a Unix socket only (no TCP at all), as an unprivileged user when run as root."""

from __future__ import annotations

import os
import pwd
import shutil
import subprocess
import tempfile
from pathlib import Path
from typing import List, Optional, Sequence

import reference as ref


def pg_config(what: str) -> str:
    return subprocess.run(["pg_config", f"--{what}"], check=True, capture_output=True,
                          text=True).stdout.strip()


class Server:
    """The server's programs look for their share and lib folders relative to their own path
    (PostgreSQL is relocatable), so copies of them in a private tree find the extension that
    `cmake --install --component PostgreSQL` put there, beside links to everything else the
    system's installation has. Nothing outside the temporary folder is written."""

    def __init__(self, locale_numeric: str, server_locale: str) -> None:
        self.user: Optional[str] = None
        if os.geteuid() == 0:
            # initdb refuses root; nobody owns nothing here but what the server writes, in a
            # folder it can reach whatever TMPDIR is.
            self.user = "nobody"
        self.root = Path(tempfile.mkdtemp(prefix="corvane-pg.", dir="/tmp" if self.user else None))
        self.root.chmod(0o755)
        bindir, libdir, sharedir = (pg_config(w) for w in ("bindir", "pkglibdir", "sharedir"))
        tree = self.root / "install"
        env = dict(os.environ, DESTDIR=str(tree))
        for component in ("PostgreSQL", "CRuntime"):
            subprocess.run(["cmake", "--install", str(ref.BUILD), "--component", component],
                           check=True, env=env, capture_output=True)
        self.bindir = Path(str(tree) + bindir)
        self.bindir.mkdir(parents=True)
        for program in ("postgres", "initdb", "pg_ctl"):
            shutil.copy2(Path(bindir) / program, self.bindir / program)
        for system, private in ((Path(libdir), Path(str(tree) + libdir)),
                                (Path(sharedir), Path(str(tree) + sharedir)),
                                (Path(sharedir) / "extension",
                                 Path(str(tree) + sharedir) / "extension")):
            private.mkdir(parents=True, exist_ok=True)
            for entry in system.iterdir():
                if not (private / entry.name).exists():
                    (private / entry.name).symlink_to(entry)
        # The module's run path names the install's libdir, not this tree's.
        libraries = list(tree.glob("**/libcorvane_c.so.1"))
        self.env = dict(os.environ, LD_LIBRARY_PATH=str(libraries[0].parent),
                        LC_ALL=server_locale, HOME=str(self.root), PGTZ="UTC")
        self.socket = self.root / "socket"
        self.data = self.root / "data"
        for folder in (self.socket, self.data):
            folder.mkdir()
            if self.user:
                shutil.chown(folder, self.user)
        self.log = self.socket / "server.log"
        self.run_as_server([str(self.bindir / "initdb"), "-D", str(self.data), "-U", "postgres",
                            "--auth=trust", "--no-sync", "-E", "UTF8", "--locale=C.UTF-8",
                            f"--lc-numeric={locale_numeric}"])
        options = " ".join([
            "-c listen_addresses=''", f"-c unix_socket_directories='{self.socket}'",
            "-c fsync=off", "-c synchronous_commit=off", "-c full_page_writes=off",
            "-c max_worker_processes=8", "-c max_parallel_workers=8",
            "-c shared_buffers=256MB"])
        self.run_as_server([str(self.bindir / "pg_ctl"), "-D", str(self.data), "-l",
                            str(self.log), "-w", "-o", options, "start"])

    def run_as_server(self, command: List[str]) -> None:
        if self.user:
            command = ["runuser", "-u", self.user, "--"] + command
        subprocess.run(command, check=True, env=self.env, capture_output=True, cwd=self.root)

    def psql(self, sql: str, database: str = "postgres", options: Sequence[str] = (),
             stdin: Optional[str] = None, check: bool = True) -> subprocess.CompletedProcess:
        """psql -X -A -t with tabs between columns; sql after stdin's data (COPY) when both."""
        command = ["psql", "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1",
                   "-h", str(self.socket), "-U", "postgres", "-d", database, *options]
        command += ["-c", sql] if stdin is None else ["-f", "-"]
        result = subprocess.run(command, input=stdin if stdin is not None else None,
                                capture_output=True, text=True, env=dict(os.environ, PGTZ="UTC"))
        if check and result.returncode != 0:
            raise AssertionError(f"psql failed: {result.stderr}\n{sql[:2000]}")
        return result

    def alive(self) -> bool:
        return self.psql("SELECT 1", check=False).stdout.strip() == "1"

    def log_text(self) -> str:
        return self.log.read_text(errors="replace") if self.log.exists() else ""

    def stop(self) -> None:
        try:
            self.run_as_server([str(self.bindir / "pg_ctl"), "-D", str(self.data), "-m", "fast",
                                "-w", "stop"])
        finally:
            shutil.rmtree(self.root, ignore_errors=True)
