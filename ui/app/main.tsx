// The page's entry: small, so the first calls to the native side go out
// while the App's code (the editor above all) is still loading.
import "../styles/app.css";
import { sendStartupCommands } from "./startupCommands";

sendStartupCommands();
void import("./mountApp");
