#!/usr/bin/python3
"""A loopback FTP server for the upload tests.

Usage: ftpserver.py HOME USER PASSWORD [--no-226]
With --no-226 the server stores an uploaded file but never says so: from the
226 of the first transfer on, it answers nothing any more (QUIT included).
Prints the chosen port on its first line, then the name of every command the
server receives (one per line), so tests can see passive or active mode.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    auth_failed_timeout = 0  # answer a wrong login at once

    withhold = False

    def pre_process_command(self, line, cmd, arg):
        print(cmd, flush=True)
        return super().pre_process_command(line, cmd, arg)

    def respond(self, resp, logfun=logging.debug):
        if self.withhold and (getattr(self, "_silent", False) or resp.startswith("226")):
            self._silent = True
            return
        super().respond(resp, logfun)


def main():
    home, user, password = sys.argv[1:4]
    Handler.withhold = "--no-226" in sys.argv[4:]
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
