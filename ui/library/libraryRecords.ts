// The records the sidebar draws, as the native listing returns them.
export interface NoteSummary {
  id: string;
  title: string;
  filePath: string;
  relativePath: string;
  directory: string;
  updatedAtMs: number;
}

export interface FolderSummary {
  id: string;
  name: string;
  relativePath: string;
  directory: string;
  updatedAtMs: number;
}
