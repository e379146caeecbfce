// Syncthing instances for the journeys: each with its own home, talking to
// the others over loopback only. Nothing reaches past 127.0.0.1: no relays,
// no global or local discovery, no NAT traversal, no usage or crash reports,
// no upgrades. The options are written into config.xml before the first
// start, so not even the first seconds of a run try the network.
import { execFileSync, spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chownSync, closeSync, mkdirSync, openSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";

import { waitFor } from "./wait.mjs";

// A port nobody listens on right now on 127.0.0.1.
function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const LOOPBACK_ONLY = {
  globalAnnounceEnabled: "false",
  localAnnounceEnabled: "false",
  relaysEnabled: "false",
  natEnabled: "false",
  startBrowser: "false",
  urAccepted: "-1",
  crashReportingEnabled: "false",
  autoUpgradeIntervalH: "0",
  announceLANAddresses: "false",
  stunKeepaliveStartS: "0",
  // Syncthing's least: a paused and resumed peer is back within seconds.
  reconnectionIntervalS: "5",
};

function setElement(xml, name, value) {
  const pattern = new RegExp(`<${name}>[^<]*</${name}>`);
  if (!pattern.test(xml)) throw new Error(`config.xml has no <${name}>`);
  return xml.replace(pattern, `<${name}>${value}</${name}>`);
}

function ownTree(path, user) {
  if (user) execFileSync("chown", ["-R", `${user.uid}:${user.gid}`, path]);
}

export class SyncthingInstance {
  constructor({ name, home, user, prefix }) {
    this.name = name;
    this.home = home;
    this.user = user;
    this.prefix = prefix;
    this.apiKey = randomBytes(24).toString("hex");
    this.child = null;
    this.deviceId = null;
  }

  get log() {
    return join(this.home, "syncthing.log");
  }

  run(args, options = {}) {
    const [command, ...rest] = [...this.prefix, "syncthing", ...args];
    return spawn(command, rest, {
      env: { PATH: process.env.PATH, HOME: this.home, STNOUPGRADE: "1", STNORESTART: "1", STNODEFAULTFOLDER: "1" },
      ...options,
    });
  }

  // Writes its keys and a loopback-only config.
  async generate() {
    mkdirSync(this.home, { recursive: true, mode: 0o700 });
    ownTree(this.home, this.user);
    const child = this.run(["generate", "--home", this.home, "--no-default-folder", "--skip-port-probing"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let errors = "";
    child.stderr.on("data", (chunk) => (errors += chunk));
    const code = await new Promise((done) => child.once("exit", done));
    if (code !== 0) throw new Error(`syncthing generate (${this.name}) failed: ${errors}`);
    this.guiPort = await freePort();
    this.syncPort = await freePort();
    const file = join(this.home, "config.xml");
    let xml = readFileSync(file, "utf8");
    xml = xml.replace(/(<gui [^>]*>\s*<address>)[^<]*(<\/address>)/, `$1127.0.0.1:${this.guiPort}$2`);
    xml = setElement(xml, "apikey", this.apiKey);
    xml = setElement(xml, "listenAddress", `tcp://127.0.0.1:${this.syncPort}`);
    for (const [name, value] of Object.entries(LOOPBACK_ONLY)) xml = setElement(xml, name, value);
    writeFileSync(file, xml);
    ownTree(this.home, this.user);
  }

  async start() {
    const log = openSync(this.log, "a");
    if (this.user) chownSync(this.log, this.user.uid, this.user.gid);
    this.child = this.run(["serve", "--home", this.home, "--no-browser", "--no-restart", "--no-upgrade", "--logflags=3"], {
      stdio: ["ignore", log, log],
      detached: true,
    });
    closeSync(log);
    this.exited = new Promise((done) => this.child.once("exit", done));
    await waitFor(
      async () => {
        if (this.child.exitCode !== null) throw new Error(`syncthing ${this.name} ended:\n${this.logTail()}`);
        return (await this.get("/rest/system/ping").catch(() => null))?.ping === "pong";
      },
      { ms: 30000, interval: 200, what: `syncthing ${this.name}'s REST API` },
    );
    this.deviceId = (await this.get("/rest/system/status")).myID;
  }

  logTail() {
    try {
      return readFileSync(this.log, "utf8").split("\n").slice(-30).join("\n");
    } catch {
      return "(no log)";
    }
  }

  async request(method, path, body) {
    const response = await fetch(`http://127.0.0.1:${this.guiPort}${path}`, {
      method,
      headers: { "X-API-Key": this.apiKey, ...(body === undefined ? {} : { "Content-Type": "application/json" }) },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10000),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`syncthing ${this.name} ${method} ${path}: ${response.status} ${text}`);
    return text ? JSON.parse(text) : null;
  }

  get(path) {
    return this.request("GET", path);
  }

  // Knows `other` by its id, at its loopback address only.
  addDevice(other) {
    return this.request("POST", "/rest/config/devices", {
      deviceID: other.deviceId,
      name: other.name,
      addresses: [`tcp://127.0.0.1:${other.syncPort}`],
      autoAcceptFolders: false,
    });
  }

  // Shares `path` as folder `id` with the given instances. The short rescan
  // and watcher delay keep the journeys quick; they also ask for scans.
  addFolder(id, path, peers) {
    mkdirSync(join(path, ".stfolder"), { recursive: true });
    ownTree(join(path, ".stfolder"), this.user);
    return this.request("POST", "/rest/config/folders", {
      id,
      label: id,
      path,
      type: "sendreceive",
      devices: [this, ...peers].map((instance) => ({ deviceID: instance.deviceId })),
      rescanIntervalS: 2,
      fsWatcherEnabled: true,
      fsWatcherDelayS: 1,
    });
  }

  setFolderPaused(id, paused) {
    return this.request("PATCH", `/rest/config/folders/${encodeURIComponent(id)}`, { paused });
  }

  scan(id) {
    return this.request("POST", `/rest/db/scan?folder=${encodeURIComponent(id)}`);
  }

  folderStatus(id) {
    return this.get(`/rest/db/status?folder=${encodeURIComponent(id)}`);
  }

  async isConnectedTo(other) {
    const { connections } = await this.get("/rest/system/connections");
    return Boolean(connections[other.deviceId]?.connected);
  }

  // Asks it to shut down, and kills its process group if it does not.
  async stop() {
    if (!this.child || this.child.exitCode !== null || this.child.signalCode !== null) return;
    await this.request("POST", "/rest/system/shutdown").catch(() => {});
    const gone = await Promise.race([this.exited.then(() => true), new Promise((done) => setTimeout(() => done(false), 10000))]);
    if (!gone) {
      try {
        process.kill(-this.child.pid, "SIGKILL");
      } catch {
        // already gone
      }
      await this.exited;
    }
  }
}
