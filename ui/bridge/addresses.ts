// Addresses the native shell serves the page under. The runtime script and the
// page both build on these, and the shell answers exactly these schemes.

// The page's own origin; requests to it reach the native command table.
export const ORIGIN = "kelpa://localhost";

// A local file under the user's home folder is loaded from this prefix
// followed by its absolute path, percent-encoded as one component.
export const ASSET_PREFIX = "kelpa-asset://localhost/";

// Link schemes the desktop's default handler opens rather than the web view.
export const EXTERNAL_SCHEMES: readonly string[] = ["http:", "https:", "mailto:", "tel:"];
