import { useEffect, useRef, useState } from "react";
import { getLaunchAtLogin, getTrayIconState, setLaunchAtLogin } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import { asTrayIconState, startupHint, type TrayIconState } from "../shared/desktopReach";

// The "Start kelpa at login" switch. The entry on disk is the only record of
// the choice, so the switch reads it on every showing of the settings and
// shows what is there after each change, including an entry removed by hand.
export function LaunchAtLoginControl() {
  // null until the disk has answered.
  const [isOn, setIsOn] = useState<boolean | null>(null);
  const [isBusy, setIsBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [tray, setTray] = useState<TrayIconState | null>(null);
  const isMounted = useRef(true);

  const readTruth = () =>
    getLaunchAtLogin().then(
      (enabled) => isMounted.current && setIsOn(enabled === true),
      (failure) => {
        if (!isMounted.current) return;
        setIsOn(false);
        setMessage(messageOf(failure));
      },
    );

  useEffect(() => {
    isMounted.current = true;
    void readTruth();
    // The line promises the tray only on a desktop that shows one.
    getTrayIconState().then(
      (answer) => isMounted.current && setTray(asTrayIconState(answer)),
      () => undefined,
    );
    return () => {
      isMounted.current = false;
    };
  }, []);

  const change = (enabled: boolean) => {
    setIsBusy(true);
    setMessage(null);
    setLaunchAtLogin(enabled)
      .then(
        (onDisk) => isMounted.current && setIsOn(onDisk === true),
        async (failure) => {
          if (!isMounted.current) return;
          setMessage(messageOf(failure));
          await readTruth();
        },
      )
      .finally(() => isMounted.current && setIsBusy(false));
  };

  return (
    <>
      <label className="settings-toggle-row">
        <span className="settings-toggle-text">
          <span className="settings-toggle-label">Start kelpa at login</span>
          <span className="settings-hint settings-hint-flush">{startupHint(tray)}</span>
        </span>
        <input
          type="checkbox"
          role="switch"
          className="settings-switch"
          checked={isOn === true}
          disabled={isOn === null || isBusy}
          onChange={(event) => change(event.target.checked)}
        />
      </label>
      {message ? (
        <p className="field-status" role="status">
          {message}
        </p>
      ) : null}
    </>
  );
}
