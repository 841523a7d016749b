#!/usr/bin/python3
"""A loopback FTP server for the upload tests.

Usage: ftpserver.py HOME USER PASSWORD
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

    def pre_process_command(self, line, cmd, arg):
        print(cmd, flush=True)
        return super().pre_process_command(line, cmd, arg)


def main():
    home, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, home, perm="elradfmwMT")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
